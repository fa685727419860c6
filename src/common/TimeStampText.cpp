/*
 * Writes a time as text for stamps. text picks date and time, time alone or time with milliseconds
 * by type, and for the first two the form by kind: 0 is fixed, 1 the locale's long time and 2 the
 * same without its zone. An invalid time is replaced by the present one, from the clock given to
 * setClock or else from the system. Unknown types, and unknown kinds of types 0 and 1, give an
 * empty string.
 */
#include "common/TimeStampText.h"

#include <QLocale>

namespace {

std::function<QDateTime()> &timeSource()
{
    static std::function<QDateTime()> source;
    return source;
}

// Each UTF-16 unit beyond ASCII, and each question mark, becomes one blank, so the length stays
// the same.
QString asciiOnly(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c.unicode() > 127 || c == QLatin1Char('?'))
            c = QLatin1Char(' ');
    }
    return result;
}

QString sqlDateTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The locale's medium time form: the long form (hours, minutes, seconds) less its time zone.
// The short form would lose the seconds, which a time stamp needs.
QString mediumTimeFormat(const QLocale &locale)
{
    const QString longForm = locale.timeFormat(QLocale::LongFormat);
    QString form;
    bool quoted = false;
    for (const QChar c : longForm) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        // A t outside quotes stands for the time zone, inside them it is literal text. "h:mm:ss AP
        // t" leaves a blank at the end, which trimmed() removes.
        if (quoted || c != QLatin1Char('t'))
            form += c;
    }
    return form.trimmed();
}

enum class TimeStyle { Long, Medium };

QString localeForm(const QDateTime &time, bool withDate, TimeStyle style)
{
    const QLocale locale;
    QString text = style == TimeStyle::Long
                       ? locale.toString(time.time(), QLocale::LongFormat)
                       : locale.toString(time.time(), mediumTimeFormat(locale));
    if (withDate)
        text = locale.toString(time.date(), QLocale::ShortFormat) + QLatin1Char(' ') + text;
    return asciiOnly(text);
}

QString dateTimeStamp(const QDateTime &time, int kind)
{
    switch (kind) {
    case 0:
        return sqlDateTime(time);
    case 1:
        return localeForm(time, true, TimeStyle::Long);
    case 2:
        return localeForm(time, true, TimeStyle::Medium);
    default:
        return QString();
    }
}

QString timeStamp(const QDateTime &time, int kind)
{
    switch (kind) {
    case 0:
        // The date fills characters 0 to 9; from 10 on come a blank, which trimmed() removes, and
        // the time.
        return sqlDateTime(time).mid(10).trimmed();
    case 1:
        return localeForm(time, false, TimeStyle::Long);
    case 2:
        return localeForm(time, false, TimeStyle::Medium);
    default:
        return QString();
    }
}

} // namespace

namespace TimeStampText {

// An empty function brings back the system clock.
void setClock(std::function<QDateTime()> source)
{
    timeSource() = std::move(source);
}

QDateTime now()
{
    return timeSource() ? timeSource()() : QDateTime::currentDateTime();
}

QString text(int type, int kind, const QDateTime &time)
{
    const QDateTime when = time.isValid() ? time : now();
    switch (type) {
    case 0:
        return dateTimeStamp(when, kind);
    case 1:
        return timeStamp(when, kind);
    case 2:
        return when.toString(QStringLiteral("HH:mm:ss.zzz"));
    default:
        return QString();
    }
}

} // namespace TimeStampText
