// App: shared conversions, time stamps, the ANSI palette, error reports and help.
#include "app/App.h"

#include "common/ErrorReportTarget.h"
#include "common/MyMessageDialog.h"
#include "diagnostics/NotificationsGlobals.h"
#include "windows/winHelp.h"

#include <QDesktopServices>
#include <QFile>
#include <QLocale>
#include <QUrl>

namespace {

int hexDigit(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

// Reads hex digits from the left up to the first character that is not one.
int hexValue(QStringView pair)
{
    int value = 0;
    for (QChar c : pair) {
        const int digit = hexDigit(c);
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}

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
        return sqlDateTime(time).mid(10).trimmed();
    case 1:
        return localeForm(time, false, TimeStyle::Long);
    case 2:
        return localeForm(time, false, TimeStyle::Medium);
    default:
        return QString();
    }
}

Platform::DialogIcon iconOfKind(int iconKind, Platform::DialogIcon fallback)
{
    switch (iconKind) {
    case 0:
        return Platform::DialogIcon::None;
    case 1:
        return Platform::DialogIcon::Note;
    case 2:
        return Platform::DialogIcon::Caution;
    case 3:
        return Platform::DialogIcon::Stop;
    default:
        return fallback;
    }
}

} // namespace

QString App::hexadecimal(const QByteArray &text)
{
    return QString::fromLatin1(text.toHex(' ').toUpper());
}

QByteArray App::plain(const QString &hexText)
{
    QString text = hexText;
    text.remove(QLatin1Char(' '));
    QByteArray bytes;
    bytes.reserve(text.size() / 2 + 1);
    for (qsizetype i = 0; i < text.size(); i += 2)
        bytes.append(char(hexValue(QStringView(text).mid(i, 2))));
    return bytes;
}

bool App::ValBool(const QString &text)
{
    return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

QString App::GetTimeStamp(int type, int kind, const QDateTime &time)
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

void App::GenerateANSIcolors()
{
    static const QRgb base[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                  0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                  0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    static const int levels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
    ANSIcolors.clear();
    for (QRgb rgb : base)
        ANSIcolors.append(QColor::fromRgb(rgb));
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b)
                ANSIcolors.append(QColor(levels[r], levels[g], levels[b]));
        }
    }
    for (int k = 0; k < 24; ++k) {
        const int grey = 8 + 10 * k;
        ANSIcolors.append(QColor(grey, grey, grey));
    }
}

void App::ErrorMessage(const QString &title, const QString &message, const QString &explanation,
                       ErrorReportTarget *window, bool notify, int iconKind)
{
    if (notify) {
        if (Pref_AllowNotifications) {
            const QString heading = window ? window->WindowTitle() : QStringLiteral("Brenvale");
            NotificationsGlobals::SendNotification(explanation, heading, message, 0, 0, 0);
        }
    } else {
        MyMessageDialog dialog;
        dialog.Icon = iconOfKind(iconKind, dialog.Icon);
        dialog.ActionButton.Caption = QStringLiteral("OK");
        dialog.CancelButton.Visible = false;
        dialog.AlternateActionButton.Visible = false;
        dialog.Title = title;
        dialog.Message = message;
        dialog.Explanation = explanation;
        if (window)
            dialog.ShowModalWithin(window->dialogParent());
        else
            dialog.ShowModal();
    }
    if (window)
        window->LogError(title, message, explanation);
}

void App::DoHelp(const QString &topic)
{
    if (!Pref_HelpUseBrowser) {
        winHelp::Show(topic);
        return;
    }
    // The browser needs the page as a file: the compiled-in page, written out for it.
    const QString path = winHelp::helpFileOnDisk();
    if (path.isEmpty() || !QFile::exists(path))
        return;
    QUrl url = QUrl::fromLocalFile(path);
    // An empty topic still ends the address in a bare "#".
    url.setFragment(topic.isNull() ? QStringLiteral("") : topic, QUrl::StrictMode);
    QDesktopServices::openUrl(url);
}
