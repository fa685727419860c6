/*
 * Builds the text of one crash report from values the caller has filled in. The summary and the
 * stack are made as separate lists of lines, and fileText joins them into the UTF-8 block for the
 * report file. Terminal settings pass through withoutPasswords on their way into the summary.
 */
#include "diagnostics/CrashReport.h"

#include <QCryptographicHash>
#include <QRegularExpression>

QString CrashReport::sqlDate(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QStringList CrashReport::summaryLines() const
{
    QStringList lines = {
        QStringLiteral("Date: ") + sqlDate(date),
        QStringLiteral("Exception Type: ") + exceptionType,
        QStringLiteral("OS: ") + os,
        QStringLiteral("App Name: Brenvale"),
        QStringLiteral("App Version: ") + appVersion,
        QStringLiteral("App Build Date: ") + sqlDate(buildDate),
    };
    if (!systemId.isEmpty())
        lines << QStringLiteral("System ID: ") + systemId;
    lines << QString() << QStringLiteral("Open Terminals:");
    for (const Terminal &terminal : terminals) {
        lines << terminal.title;
        lines << QStringLiteral("PortOpen = ") +
                     (terminal.portOpen ? QStringLiteral("True") : QStringLiteral("False")) +
                     (terminal.hasConnection ? QString() : QStringLiteral(" (NIL)"));
        // Settings arrive as one text and are split here, so each entry of the result is a single
        // line.
        lines << withoutPasswords(terminal.settings).split(QLatin1Char('\n'));
        lines << QString();
    }
    return lines;
}

QStringList CrashReport::stackLines() const
{
    return QStringList{QStringLiteral("Call Stack:")} + stack;
}

QByteArray CrashReport::fileText() const
{
    // The first of the three line ends closes the last stack line; the other two make the empty
    // lines between reports.
    const QString text = summaryLines().join(QLatin1Char('\n')) + QLatin1Char('\n') +
                         stackLines().join(QLatin1Char('\n')) + QStringLiteral("\n\n\n");
    return text.toUtf8();
}

QString CrashReport::withoutPasswords(const QString &settings)
{
    // The key part may hold no "=", so the word must stand before the first one: "MailPassword =
    // abc" becomes "MailPassword = (not shown)", while "Title = password" stays as it is.
    static const QRegularExpression secret(
        QStringLiteral("^([^=\\n]*(?:password|passwd)[^=\\n]*= ).*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QString text = settings;
    return text.replace(secret, QStringLiteral("\\1(not shown)"));
}

QString CrashReport::systemIdFor(const QString &hardwareAddress)
{
    if (hardwareAddress.isEmpty())
        return QString();
    // Upper case makes both spellings of an address give the same identifier. Of the digest's 64
    // hex digits the first 16 are kept.
    const QByteArray digest =
        QCryptographicHash::hash("Brenvale crash report " + hardwareAddress.toUpper().toLatin1(),
                                 QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(16).toUpper());
}
