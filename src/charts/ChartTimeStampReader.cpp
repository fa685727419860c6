#include "ChartTimeStampReader.h"

#include "charts/ChartNumbers.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <cmath>

namespace {

// The program's time stamps carry ASCII only (other characters become blanks), and the chart
// has already reduced runs of blanks to one: formats are compared in the same shape.
QString plainShape(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() > 127 || c == u'?')
            c = u' ';
    }
    return text.simplified();
}

int truncatedValue(QStringView text)
{
    const double v = std::trunc(ChartNumbers::numericValue(text));
    return std::isfinite(v) && std::abs(v) < 1.0e9 ? int(v) : -1;
}

} // namespace

ChartTimeStampReader::ChartTimeStampReader(int timeReference, double scaleRatio,
                                           const QDateTime &reference, const QDateTime &updateTime,
                                           const QLocale &locale)
    : mTimeReference(timeReference)
    , mScaleRatio(scaleRatio)
    , mReference(reference)
    , mUpdateTime(updateTime)
    , mLocale(locale)
{}

std::optional<double> ChartTimeStampReader::xValue(QStringView stamp) const
{
    const QDateTime d = dateTimeOf(stamp);
    if (!d.isValid())
        return std::nullopt;
    double x = 0;
    if (mTimeReference == 0) {
        if (!mReference.isValid())
            return std::nullopt;
        x = (d.toMSecsSinceEpoch() - mReference.toMSecsSinceEpoch()) / 1000.0;
    } else {
        const QTime t = d.time();
        x = t.hour() * 3600 + t.minute() * 60 + t.second() + t.msec() / 1000.0;
    }
    if (mScaleRatio != 1.0)
        x /= mScaleRatio;
    // A time unit of 0 gives no usable value: the line is left out.
    if (!std::isfinite(x))
        return std::nullopt;
    return x;
}

QDateTime ChartTimeStampReader::dateTimeOf(QStringView stamp) const
{
    if (stamp.isEmpty())
        return {};
    const QList<QStringView> parts = stamp.split(u' ');
    if (parts.size() == 1)
        return clockTime(stamp);
    const QString text = stamp.toString();
    if (parts.size() == 2) {
        if (text.indexOf(u',') > 0)
            return localeForm(text);
        if (text.split(u'-').size() == 3)
            return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // A short date and a time in two parts (15/03/2024 10:15) or a time with its day
        // period or zone alone (10:15:30 PM).
        const QDateTime d = localeForm(text);
        return d.isValid() ? d : withoutDate(text);
    }
    const QDateTime d = localeForm(text);
    // A long time of day with its zone has three parts too.
    return d.isValid() ? d : withoutDate(text);
}

QDateTime ChartTimeStampReader::withoutDate(const QString &text) const
{
    // A time without a date: on the update's day, in the locale's short form.
    return localeForm(mLocale.toString(mUpdateTime.date(), QLocale::ShortFormat) +
                      QStringLiteral(", ") + text);
}

QDateTime ChartTimeStampReader::clockTime(QStringView stamp) const
{
    const QList<QStringView> dotted = stamp.split(u'.');
    if (dotted.size() > 2)
        return {};
    const QList<QStringView> hms = dotted.at(0).split(u':');
    // A clock time names hours, minutes and seconds; hours and minutes alone are no stamp of
    // this program's, whatever the locale's short time looks like.
    if (hms.size() != 3)
        return {};
    // The fraction counts whole milliseconds: ".007" and ".7" are both 7.
    const int ms = dotted.size() == 2 ? truncatedValue(dotted.at(1)) : 0;
    const QTime time(truncatedValue(hms.at(0)), truncatedValue(hms.at(1)),
                     truncatedValue(hms.at(2)), ms);
    if (!time.isValid())
        return {};
    return QDateTime(mUpdateTime.date(), time);
}

QDateTime ChartTimeStampReader::localeForm(const QString &stamp) const
{
    QDateTime d = parseLocale(plainShape(stamp));
    if (!d.isValid())
        return d;
    d = d.toLocalTime();
    // A stamp that names no year reads as the year 2000: it belongs to the update's day.
    if (d.date().year() == 2000) {
        const QDate today = mUpdateTime.date();
        d = d.addYears(today.year() - d.date().year());
        d = d.addMonths(today.month() - d.date().month());
        d = d.addDays(today.day() - d.date().day());
        if (mUpdateTime.isDaylightTime())
            d = d.addSecs(3600);
    }
    return d;
}

QStringList ChartTimeStampReader::localeFormats() const
{
    static const QRegularExpression weekday(QStringLiteral("^d+[,.]? "));
    const QString longDate = plainShape(mLocale.dateFormat(QLocale::LongFormat));
    QString plainLong = longDate;
    plainLong.remove(weekday);
    QString shortMonths = plainLong;
    shortMonths.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    const QStringList dates{plainShape(mLocale.dateFormat(QLocale::ShortFormat)), longDate,
                            plainLong, shortMonths};
    const QString longTime = plainShape(mLocale.timeFormat(QLocale::LongFormat));
    const QString shortTime = plainShape(mLocale.timeFormat(QLocale::ShortFormat));
    QString zoneless = longTime;
    zoneless.remove(QRegularExpression(QStringLiteral(" t$")));
    QString withSeconds = shortTime;
    if (!withSeconds.contains(QStringLiteral("ss")))
        withSeconds.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
    const QStringList times{longTime, shortTime, zoneless, withSeconds};
    QStringList formats;
    for (const QString &date : dates) {
        for (const QString &time : times) {
            for (const QString &joint : {QStringLiteral(", "), QStringLiteral(" ")}) {
                const QString format = date + joint + time;
                if (!formats.contains(format))
                    formats.append(format);
            }
        }
    }
    return formats;
}

QDateTime ChartTimeStampReader::parseLocale(const QString &text) const
{
    static const QRegularExpression zoneName(QStringLiteral(" [A-Za-z][A-Za-z0-9+:-]*$"));
    if (mFormats.isEmpty())
        mFormats = localeFormats();
    // The format that read the last stamp goes first: the stamps of one text share their form.
    for (qsizetype i = 0; i < mFormats.size(); ++i) {
        const QString format = mFormats.at(i);
        QDateTime d = mLocale.toDateTime(text, format);
        if (!d.isValid() && format.endsWith(QStringLiteral(" t"))) {
            // A zone the parser does not know: the rest is read in local time.
            QString rest = text;
            d = mLocale.toDateTime(rest.remove(zoneName), format.chopped(2));
        }
        if (!d.isValid())
            continue;
        if (i > 0)
            mFormats.move(i, 0);
        // Two-digit years belong to this century, as the user wrote them.
        if (!format.contains(QStringLiteral("yyyy")) && d.date().year() < 1950)
            d = d.addYears(100);
        return d;
    }
    return {};
}
