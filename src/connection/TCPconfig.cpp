#include "connection/TCPconfig.h"

#include "common/LeadingNumber.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

// The port of a field: its leading number, made positive and cut to a whole number; 0 when the
// result lies outside 1 to 65535, so that a wrong port is refused instead of truncated.
int portFromField(const QString &field)
{
    const double value = std::trunc(std::fabs(leadingNumber(field.trimmed())));
    if (!(value >= 1 && value <= 65535))
        return 0;
    return int(value);
}

} // namespace

namespace {

// Only characters that a host name or an IP literal can hold (':' and '%' for IPv6 and its zone):
// no blank, no control character, nothing a parser might stop at or skip.
bool hasOnlyHostCharacters(const QString &host)
{
    for (const QChar c : host) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                        (u >= '0' && u <= '9') || u == '.' || u == '-' || u == '_' || u == ':' ||
                        u == '%';
        if (!ok)
            return false;
    }
    return true;
}

bool isIpLiteral(const QString &host)
{
    QHostAddress address;
    return address.setAddress(host);
}

bool isHostName(const QString &host)
{
    static const QRegularExpression label(
        QStringLiteral("^[A-Za-z0-9_](?:[A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?$"));
    QStringList labels = host.split(QLatin1Char('.'));
    if (labels.size() > 1 && labels.last().isEmpty())
        labels.removeLast(); // a fully qualified name ends with a dot
    for (const QString &part : labels) {
        if (!label.match(part).hasMatch())
            return false;
    }
    return true;
}

} // namespace

bool TCPconfig::isValidHost(const QString &host)
{
    if (host.isEmpty() || host.size() > 253 || !hasOnlyHostCharacters(host))
        return false;
    return isIpLiteral(host) || isHostName(host);
}

// "TCP:[v6 address]:port": an IPv6 host stands in brackets, its colons inside them.
QStringList TCPconfig::endpointFields(const QString &name)
{
    static const QRegularExpression bracketed(QStringLiteral("^([^:]*):\\[([^\\]]*)\\]:([^:]*)$"));
    const QRegularExpressionMatch match = bracketed.match(name);
    if (match.hasMatch())
        return {match.captured(1), match.captured(2), match.captured(3)};
    return name.split(QLatin1Char(':'));
}

std::optional<TCPconfig> TCPconfig::GetTCPconfig(const QString &name)
{
    const QStringList fields = endpointFields(name);
    TCPconfig config;
    if (fields.size() == 2 &&
        fields[0].compare(QLatin1String("TCPSERVER"), Qt::CaseInsensitive) == 0) {
        config.misServer = true;
        config.mPort = portFromField(fields[1]);
    } else if (fields.size() == 3 &&
               fields[0].compare(QLatin1String("TCP"), Qt::CaseInsensitive) == 0) {
        config.mAddress = fields[1].trimmed();
        config.mPort = portFromField(fields[2]);
        if (!isValidHost(config.mAddress))
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (config.mPort == 0)
        return std::nullopt;
    return config;
}
