/*
 * Describes the system and turns a problem report into a mail link. SendFeedback opens what
 * MailLink builds; MailLink encodes subject and body through linkOf and, when the link is too
 * long, shortens the body by whole lines and adds a note.
 */
#include "diagnostics/SystemModule.h"

#include <QDesktopServices>
#include <QNetworkInterface>
#include <QSysInfo>
#include <QUrl>

namespace SystemModule {

namespace {

// Mail programs expect CR LF between the lines of a body.
QByteArray encoded(const QString &text)
{
    QString lines = text;
    // Existing CR LF pairs are reduced to LF first; otherwise the next step would turn them into
    // CR CR LF.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return QUrl::toPercentEncoding(lines);
}

QString linkOf(const QString &subject, const QString &body)
{
    return QStringLiteral("mailto:") + FeedbackAddress + QStringLiteral("?Subject=") +
           QString::fromLatin1(encoded(subject)) + QStringLiteral("&body=") +
           QString::fromLatin1(encoded(body));
}

} // namespace

QString SystemVersion()
{
    QString version = QSysInfo::prettyProductName();
    version.remove(QStringLiteral("Version"));
    return QStringLiteral("Linux ") + version.trimmed() + QStringLiteral(" (kernel ") +
           QSysInfo::kernelVersion() + QLatin1Char(')');
}

QString FirstHardwareAddress()
{
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        // Loopback and all-zero addresses are passed over, as they tell no machine from another.
        if (interface.type() == QNetworkInterface::Loopback)
            continue;
        const QString address = interface.hardwareAddress();
        if (!address.isEmpty() && address != QLatin1String("00:00:00:00:00:00"))
            return address;
    }
    return QString();
}

QString MailLink(const QString &subject, const QStringList &contact, const QStringList &report,
                 const QStringList &callStack, const QString &reportFile)
{
    const QString body = contact.join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
                         report.join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
                         callStack.join(QLatin1Char('\n'));
    QString link = linkOf(subject, body);
    // The limit applies to the encoded link, which is longer than the text: a single line end
    // becomes "%0D%0A", six characters.
    if (link.size() <= longestMailLink)
        return link;
    const QString note = QStringLiteral("\n\n[The report is cut here. The whole report is in ") +
                         reportFile + QStringLiteral("]");
    // Keep as many whole lines of the body as fit with the note.
    const QStringList lines = body.split(QLatin1Char('\n'));
    const auto cut = [&](qsizetype kept) {
        return linkOf(subject, QStringList(lines.mid(0, kept)).join(QLatin1Char('\n')) + note);
    };
    // Binary search for the largest number of lines that fits. tooMany stays a count that is too
    // long, at first the whole body; fits is 0 or a count that was tried and fitted. With 10 lines
    // it tries 5, then 7 if 5 fitted or 2 if not.
    qsizetype fits = 0;
    qsizetype tooMany = lines.size();
    while (tooMany - fits > 1) {
        const qsizetype middle = (fits + tooMany) / 2;
        if (cut(middle).size() <= longestMailLink)
            fits = middle;
        else
            tooMany = middle;
    }
    // If not even one line was found to fit, the body is the note alone, without its leading empty
    // lines.
    return fits > 0 ? cut(fits) : linkOf(subject, note.trimmed());
}

void SendFeedback(const QString &subject, const QStringList &contact, const QStringList &report,
                  const QStringList &callStack, const QString &reportFile)
{
    // The link is already percent-encoded, so it is parsed as such to keep its escapes from being
    // encoded again.
    QDesktopServices::openUrl(
        QUrl::fromEncoded(MailLink(subject, contact, report, callStack, reportFile).toLatin1()));
}

} // namespace SystemModule
