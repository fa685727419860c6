#pragma once

// The plain clients of the server benchmarks: sockets on 127.0.0.1 used from a thread of their
// own while the event loop serves, and a bare echo server to measure them against.
#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace ServerBench {

inline int connectTo(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

inline bool readExactly(int fd, char *buffer, size_t count)
{
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, buffer + got, count - got);
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return true;
}

// Runs the client on its own thread while the event loop serves; returns when it is done.
template<typename Client>
void runClient(Client client)
{
    std::thread thread([&] {
        client();
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    thread.join();
}

inline int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A bare server that answers every 6-byte frame with the same 6 bytes.
struct EchoReference : QObject
{
    QTcpServer server;
    EchoReference()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *client = server.nextPendingConnection();
            connect(client, &QTcpSocket::readyRead, client, [client] {
                while (client->bytesAvailable() >= 6)
                    client->write(client->read(6));
            });
        });
    }
};

} // namespace ServerBench
