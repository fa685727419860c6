#include "servers/HttpOrigin.h"

#include "servers/HttpRequestReader.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QUrl>

namespace HttpOrigin {

namespace {

bool isThisMachine(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    if (address.isNull())
        return false;
    return address.isLoopback() || QNetworkInterface::allAddresses().contains(address);
}

// An "http://host:port" address that names this server.
bool namesServer(const QUrl &url, int port)
{
    return url.isValid() && url.scheme() == QLatin1String("http") && isThisMachine(url.host()) &&
           url.port(80) == port;
}

} // namespace

bool sameServer(const HttpRequestReader &request, int port)
{
    const QByteArray host = request.header("host");
    if (!host.isEmpty() &&
        !namesServer(QUrl(QStringLiteral("http://") + QString::fromUtf8(host)), port))
        return false;
    if (request.method().toUpper() != "POST")
        return true;
    const QByteArray origin = request.header("origin");
    if (!origin.isEmpty())
        return namesServer(QUrl(QString::fromUtf8(origin)), port);
    const QByteArray referer = request.header("referer");
    return referer.isEmpty() || namesServer(QUrl(QString::fromUtf8(referer)), port);
}

} // namespace HttpOrigin
