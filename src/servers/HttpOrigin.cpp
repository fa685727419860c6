/*
 * Decides whether a request was addressed to this server and, for a post, whether it came from one
 * of its own pages. namesFor builds the list of accepted names, and sameServer checks the
 * request's headers against it. Origin and Referer are cut down to their host and port, then go
 * through the same check as Host. Names are compared as text and never resolved.
 */
#include "servers/HttpOrigin.h"

#include "servers/HttpRequestReader.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace HttpOrigin {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Decimal digits with no leading zero, at most five of them.
int plainNumber(QByteArrayView text)
{
    // The limit of five digits keeps the sum well inside an int. A lone "0" passes here and is
    // refused by splitHost.
    if (text.isEmpty() || text.size() > 5 || (text.size() > 1 && text.front() == '0'))
        return -1;
    int value = 0;
    for (char c : text) {
        if (!isDigit(c))
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The host part without its port: "[...]" for IPv6, else everything up to the last colon.
bool splitHost(QByteArrayView value, QByteArrayView *host, int *port)
{
    qsizetype end = 0;
    // The brackets are looked for first because an IPv6 address has colons of its own. Without
    // brackets the first colon ends the host, so a bare "::1" is refused.
    if (value.startsWith('[')) {
        end = value.indexOf(']');
        if (end < 0)
            return false;
        // The closing bracket stays part of the host, as in the names it is compared with.
        ++end;
    } else {
        end = value.indexOf(':');
        if (end < 0)
            end = value.size();
    }
    *host = value.first(end);
    const QByteArrayView rest = value.sliced(end);
    // No port means 80, the default for http, so a plain "localhost" names only a server on port
    // 80.
    if (rest.isEmpty()) {
        *port = 80;
        return true;
    }
    if (rest.front() != ':')
        return false;
    *port = plainNumber(rest.sliced(1));
    return *port > 0;
}

QString hostName(const QHostAddress &address)
{
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        return QLatin1Char('[') + address.toString().toLower() + QLatin1Char(']');
    return address.toString();
}

} // namespace

ServerNames namesFor(int port, bool allInterfaces)
{
    ServerNames names;
    names.port = port;
    names.hosts << QStringLiteral("localhost") << QStringLiteral("127.0.0.1");
    if (!allInterfaces)
        return names;
    // The addresses are those of this moment; a later change needs a new call.
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        // An address with a scope ("fe80::1%eth0") is no name a Host header carries.
        if (!address.scopeId().isEmpty())
            continue;
        const QString name = hostName(address);
        if (!names.hosts.contains(name))
            names.hosts << name;
    }
    return names;
}

bool namesServer(QByteArrayView value, const ServerNames &names)
{
    QByteArrayView host;
    int port = 0;
    if (value.isEmpty() || !splitHost(value, &host, &port) || port != names.port)
        return false;
    for (char c : host) {
        const bool allowed = isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             c == '.' || c == ':' || c == '[' || c == ']';
        if (!allowed)
            return false;
    }
    // With port 8080, "LocalHost:8080" matches as "localhost", while "127.1" matches nothing.
    return names.hosts.contains(QString::fromLatin1(host).toLower());
}

// The scheme must be plain http in lower case, so "null" and https origins fail. A trailing slash
// fails too, as part of the port or host.
bool isServerOrigin(QByteArrayView origin, const ServerNames &names)
{
    const QByteArrayView scheme = "http://";
    return origin.startsWith(scheme) && namesServer(origin.sliced(scheme.size()), names);
}

bool isServerReferer(QByteArrayView referer, const ServerNames &names)
{
    const QByteArrayView scheme = "http://";
    if (!referer.startsWith(scheme))
        return false;
    const QByteArrayView rest = referer.sliced(scheme.size());
    const qsizetype slash = rest.indexOf('/');
    return slash >= 0 && namesServer(rest.first(slash), names);
}

bool sameServer(const HttpRequestReader &request, const ServerNames &names)
{
    // A request without Host (HTTP/1.0) is served; an empty one the reader has refused.
    const QByteArray host = request.header("host");
    if (!host.isEmpty() && !namesServer(host, names))
        return false;
    if (request.method().toUpper() != "POST")
        return true;
    const QByteArray origin = request.header("origin");
    // An Origin settles the matter alone; the Referer counts only without one.
    if (!origin.isEmpty())
        return isServerOrigin(origin, names);
    const QByteArray referer = request.header("referer");
    return referer.isEmpty() || isServerReferer(referer, names);
}

} // namespace HttpOrigin
