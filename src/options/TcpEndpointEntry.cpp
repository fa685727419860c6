/*
 * Turns the typed host and port into endpoint text and back. The text method checks each field by
 * itself, builds the string, then has TCPconfig parse it before handing it out, while fromText
 * uses the same parser the other way.
 */
#include "options/TcpEndpointEntry.h"

#include "connection/TCPconfig.h"

namespace {

// A whole number from 1 to 65535, digits only: a pasted sign or fraction is refused, not mended.
int portNumber(const QString &field)
{
    const QString digits = field.trimmed();
    bool ok = false;
    const int value = digits.toInt(&ok);
    // toInt takes a leading sign, so "+80" would convert to 80; the digit test refuses it and the
    // result is 0, which callers read as a bad port.
    const bool plain = !digits.isEmpty() && std::all_of(digits.cbegin(), digits.cend(),
                                                        [](QChar c) { return c.isDigit(); });
    return ok && plain && value >= 1 && value <= 65535 ? value : 0;
}

// The host as port names carry it: an IPv6 literal goes in brackets, typed with or without them.
QString hostPart(const QString &field)
{
    QString host = field.trimmed();
    if (host.size() > 2 && host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    // The check sees the bare host: "[::1]" is stripped to "::1", checked, then bracketed again
    // for its colon.
    if (!TCPconfig::isValidHost(host))
        return {};
    return host.contains(u':') ? u'[' + host + u']' : host;
}

} // namespace

QString TcpEndpointEntry::text(Fault *fault) const
{
    const auto fail = [fault](Fault which) {
        if (fault)
            *fault = which;
        return QString();
    };
    QString result;
    if (server) {
        const int number = portNumber(port);
        if (!number)
            return fail(Fault::Port);
        result = QStringLiteral("TCPSERVER:%1").arg(number);
    } else {
        const QString address = hostPart(host);
        if (address.isEmpty())
            return fail(Fault::Host);
        const int number = portNumber(port);
        if (!number)
            return fail(Fault::Port);
        result = QStringLiteral("TCP:%1:%2").arg(address).arg(number);
    }
    // Both fields have passed by now, so a refusal is blamed on the host, or on the port for a
    // server, which has no other field.
    if (!TCPconfig::GetTCPconfig(result))
        return fail(server ? Fault::Port : Fault::Host);
    if (fault)
        *fault = Fault::None;
    return result;
}

TcpEndpointEntry TcpEndpointEntry::fromText(const QString &text)
{
    TcpEndpointEntry entry;
    const std::optional<TCPconfig> config =
        text.isEmpty() ? std::nullopt : TCPconfig::GetTCPconfig(text);
    if (!config)
        return entry;
    if (!config->isServer())
        entry.host = config->Address();
    entry.port = QString::number(config->Port());
    entry.server = config->isServer();
    return entry;
}
