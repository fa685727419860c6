/*
 * A small HTTP server on the loopback address that answers every request with the preset status
 * and body, or with 407 when proxy credentials are required and missing. Data is gathered per
 * connection until a blank line ends the request; answer then records it and writes the reply. The
 * connection stays open for further requests.
 */
#include "HttpStub.h"

#include <QTcpServer>
#include <QTcpSocket>

HttpStub::HttpStub(QObject *parent)
    : QObject(parent)
    , mServer(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, which port() reads back.
    mServer->listen(QHostAddress::LocalHost, 0);
    connect(mServer, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting clients, so the loop takes them until none is
        // left.
        while (QTcpSocket *socket = mServer->nextPendingConnection()) {
            // A request may arrive in pieces, so each connection has its own buffer, freed when
            // the socket disconnects.
            auto *buffer = new QByteArray;
            connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                delete buffer;
                socket->deleteLater();
            });
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                // One read can bring several requests, and each is cut off and answered in turn.
                // An unfinished one stays in the buffer for the next read.
                while (buffer->contains("\r\n\r\n")) {
                    const qsizetype end = buffer->indexOf("\r\n\r\n") + 4;
                    const QByteArray request = buffer->left(end);
                    buffer->remove(0, end);
                    answer(socket, request);
                }
            });
        }
    });
}

quint16 HttpStub::port() const
{
    return mServer->serverPort();
}

QString HttpStub::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QByteArray HttpStub::requestLine(const QByteArray &request)
{
    return request.left(request.indexOf("\r\n"));
}

QByteArray HttpStub::proxyAuthorization(const QByteArray &request)
{
    for (const QByteArray &line : request.split('\n')) {
        // The header name is matched in any case, but the value is cut from the original line,
        // because Base64 credentials are case-sensitive. Trimming removes the carriage return left
        // by the split.
        if (line.toLower().startsWith("proxy-authorization:"))
            return line.mid(int(qstrlen("proxy-authorization:"))).trimmed();
    }
    return QByteArray();
}

void HttpStub::answer(QTcpSocket *socket, const QByteArray &request)
{
    requests.append(request);
    QByteArray response;
    if (requireProxyAuthorization && proxyAuthorization(request).isEmpty()) {
        // The zero Content-Length tells the client that the reply is complete, so it can try again
        // on the same connection.
        response = "HTTP/1.1 407 Proxy Authentication Required\r\n"
                   "Proxy-Authenticate: Basic realm=\"test\"\r\nContent-Length: 0\r\n\r\n";
    } else {
        response = "HTTP/1.1 " + QByteArray::number(status) +
                   " Whatever\r\nContent-Type: "
                   "text/plain\r\nContent-Length: " +
                   QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }
    socket->write(response);
}
