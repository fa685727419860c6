#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

class QTcpServer;

// A small HTTP server on 127.0.0.1: answers every request with one status and body, and keeps
// the requests it saw. As a proxy that wants credentials it answers 407 until a request carries
// a Proxy-Authorization header.
class HttpStub : public QObject
{
    Q_OBJECT

public:
    explicit HttpStub(QObject *parent = nullptr);

    quint16 port() const;
    QString address() const;

    int status = 200;
    QByteArray body;
    bool requireProxyAuthorization = false;

    // Every request as received: request line and headers.
    QList<QByteArray> requests;
    // The value of the Proxy-Authorization header of a request; empty when it had none.
    static QByteArray proxyAuthorization(const QByteArray &request);
    static QByteArray requestLine(const QByteArray &request);

private:
    void answer(class QTcpSocket *socket, const QByteArray &request);

    QTcpServer *mServer = nullptr;
};
