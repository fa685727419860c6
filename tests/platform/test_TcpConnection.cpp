// A served TCP connection on its own descriptor: half-closes, bounded read-ahead, closing after
// what was written, resets.
#include "platform/TcpConnection.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace {

using Platform::TcpConnection;

// A loopback connection: the client's end stays a plain descriptor of the test, the served end
// becomes the connection under test.
class TcpConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), length), 0);
        ASSERT_EQ(::listen(listener, 1), 0);
        ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
        client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        const int served = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ::close(listener);
        ASSERT_GE(served, 0);
        ::fcntl(client, F_SETFL, ::fcntl(client, F_GETFL) | O_NONBLOCK);
        connection = std::make_unique<TcpConnection>(served);
    }
    void TearDown() override
    {
        connection.reset();
        if (client >= 0)
            ::close(client);
    }

    void send(const QByteArray &bytes)
    {
        ASSERT_EQ(::send(client, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL),
                  bytes.size());
    }
    // What the client receives until the connection's end reaches it; false on a time-out.
    bool receiveToEnd(QByteArray &received, int timeoutMs = 10000)
    {
        bool ended = false;
        const bool done = QTest::qWaitFor(
            [&] {
                char buffer[65536];
                for (;;) {
                    const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                    if (got > 0) {
                        received.append(buffer, got);
                        continue;
                    }
                    ended = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                    return ended;
                }
            },
            timeoutMs);
        return done && ended;
    }

    int client = -1;
    std::unique_ptr<TcpConnection> connection;
};

} // namespace

TEST_F(TcpConnectionTest, ItNamesBothEndsAsTheClientSeesThem)
{
    sockaddr_in mine{};
    socklen_t length = sizeof mine;
    ASSERT_EQ(::getsockname(client, reinterpret_cast<sockaddr *>(&mine), &length), 0);
    EXPECT_EQ(connection->peer().address, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(connection->peer().port, ntohs(mine.sin_port));
    EXPECT_EQ(connection->local().address, QHostAddress(QHostAddress::LocalHost));
    EXPECT_TRUE(connection->isOpen());
}

// QTcpSocket would have closed the whole connection at the peer's end of sending.
TEST_F(TcpConnectionTest, APeerThatHasFinishedSendingStillGetsWhatIsWrittenThenTheEnd)
{
    QSignalSpy finished(connection.get(), &TcpConnection::peerFinished);
    QSignalSpy closed(connection.get(), &TcpConnection::closed);
    send("request");
    ASSERT_EQ(::shutdown(client, SHUT_WR), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection->peerHasFinished(); }));
    EXPECT_EQ(connection->readAll(), "request");
    EXPECT_EQ(finished.size(), 1);
    EXPECT_TRUE(connection->isOpen());

    connection->write("answer");
    connection->closeWhenWritten();
    QByteArray received;
    EXPECT_TRUE(receiveToEnd(received));
    EXPECT_EQ(received, "answer");
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.size() == 1; }));
    EXPECT_FALSE(connection->isOpen());
    EXPECT_EQ(connection->error(), QAbstractSocket::UnknownSocketError);
}

TEST_F(TcpConnectionTest, WhatWaitsToBeSentAllGoesBeforeTheEnd)
{
    QSignalSpy written(connection.get(), &TcpConnection::bytesWritten);
    QSignalSpy closed(connection.get(), &TcpConnection::closed);
    QByteArray big(4 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 / 3);
    connection->write(big);
    // What the system took at once is gone; the rest is reported as it goes.
    const qint64 waiting = connection->bytesToWrite();
    EXPECT_GT(waiting, 0);
    connection->closeWhenWritten();
    connection->write("after the close"); // nothing more is taken
    QByteArray received;
    EXPECT_TRUE(receiveToEnd(received, 30000));
    EXPECT_TRUE(received == big) << received.size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.size() == 1; }));
    qint64 total = 0;
    for (const QList<QVariant> &signal : written)
        total += signal.at(0).toLongLong();
    EXPECT_EQ(total, waiting);
    EXPECT_EQ(connection->bytesToWrite(), 0);
}

// An answer the system has room for goes out within write() itself, with nothing left to wait.
TEST_F(TcpConnectionTest, AnAnswerTheSystemTakesGoesAtOnce)
{
    QSignalSpy written(connection.get(), &TcpConnection::bytesWritten);
    connection->write("answer");
    EXPECT_EQ(connection->bytesToWrite(), 0);
    pollfd readable{client, POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 10000), 1); // no event loop has run
    char got[16] = {};
    EXPECT_EQ(::recv(client, got, sizeof got, 0), 6);
    EXPECT_STREQ(got, "answer");
    EXPECT_TRUE(written.isEmpty());
}

// The rest waits in the system until the owner takes what was read; the end comes after it all.
TEST_F(TcpConnectionTest, ItReadsAheadNoMoreThanItsBound)
{
    connection->setReadBufferSize(1000);
    const QByteArray sent(20 * 1000, 'x');
    send(sent);
    ASSERT_EQ(::shutdown(client, SHUT_WR), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection->bytesAvailable() == 1000; }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(connection->bytesAvailable(), 1000);
    QByteArray taken;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        taken += connection->read(400); // less than one read-ahead
        return connection->peerHasFinished() && connection->bytesAvailable() == 0;
    }));
    EXPECT_EQ(taken.size(), sent.size());
}

TEST_F(TcpConnectionTest, APeerThatResetsEndsItAsClosedRemotely)
{
    QSignalSpy closed(connection.get(), &TcpConnection::closed);
    const linger abortive{1, 0};
    ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    ::close(client);
    client = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.size() == 1; }));
    EXPECT_FALSE(connection->isOpen());
    EXPECT_EQ(connection->error(), QAbstractSocket::RemoteHostClosedError);
}
