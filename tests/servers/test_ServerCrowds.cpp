// Clients that come all at once: the servers listen with the largest backlog the system allows,
// so that a crowd waits its turn instead of being reset, and every one of them is answered.
#include "RemoteClient.h"
#include "ServerFixture.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// The backlog of the socket listening on the port, as the system shows it (the send queue of a
// listening socket).
int listenBacklog(int port)
{
    QProcess ss;
    ss.start("ss", {"-ltnH", QStringLiteral("sport = :%1").arg(port)});
    if (!ss.waitForFinished(10000))
        return -1;
    const QList<QByteArray> fields = ss.readAllStandardOutput().simplified().split(' ');
    return fields.size() > 2 ? fields.at(2).toInt() : -1;
}

int systemBacklogLimit()
{
    QFile limit("/proc/sys/net/core/somaxconn");
    const int configured = limit.open(QIODevice::ReadOnly) ? limit.readAll().trimmed().toInt() : 0;
    return qMin(configured, SOMAXCONN);
}

// A client of the crowd: it sends its request once connected and reads until the server closes.
struct Client
{
    int fd = -1;
    bool sent = false;
    bool ended = false;
    QByteArray answer;
};

// count clients connect at once; each sends the request, reads its answer and closes once it has
// answerBytes or the server has closed. Returns the answers, empty for a client that was reset or
// got nothing.
QList<QByteArray> crowd(int port, int count, const QByteArray &request, qsizetype answerBytes)
{
    std::vector<Client> clients(static_cast<size_t>(count));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (Client &client : clients) {
        client.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(client.fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    }
    const auto step = [&](Client &client) {
        if (client.ended)
            return;
        if (!client.sent) {
            const ssize_t n =
                ::send(client.fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
            if (n == request.size())
                client.sent = true;
            else if (errno != EAGAIN && errno != ENOTCONN && errno != EINPROGRESS)
                client.ended = true;
            return;
        }
        char buffer[65536];
        const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
        if (n > 0)
            client.answer.append(buffer, n);
        if (n == 0 || (n < 0 && errno != EAGAIN) || client.answer.size() >= answerBytes) {
            // Leaving at once lets the one-client server take the next.
            client.ended = true;
            ::close(client.fd);
            client.fd = -1;
        }
    };
    const bool allEnded = QTest::qWaitFor(
        [&] {
            bool all = true;
            for (Client &client : clients) {
                step(client);
                all = all && client.ended;
            }
            return all;
        },
        120000);
    EXPECT_TRUE(allEnded);
    QList<QByteArray> answers;
    for (Client &client : clients) {
        if (client.fd >= 0)
            ::close(client.fd);
        answers << client.answer;
    }
    return answers;
}

} // namespace

TEST_F(ServerTest, BothServersListenWithTheLargestBacklogTheSystemAllows)
{
    ASSERT_TRUE(startBothServers());
    EXPECT_EQ(listenBacklog(remotePort), systemBacklogLimit());
    EXPECT_EQ(listenBacklog(httpPort), systemBacklogLimit());
}

TEST_F(ServerTest, FiveHundredClientsAtOnceAreAllAnswered)
{
    ASSERT_TRUE(startBothServers());
    openWindow();
    constexpr int clients = 500;
    const QByteArray get =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(httpPort) + "\r\n\r\n";
    int answered = 0;
    for (const QByteArray &answer : crowd(httpPort, clients, get, 1 << 20))
        answered += answer.startsWith("HTTP/1.1 200 OK") ? 1 : 0;
    EXPECT_EQ(answered, clients);
    const QByteArray version = RemoteClient::frame(1, 30, 0, QByteArray());
    answered = 0;
    for (const QByteArray &answer : crowd(remotePort, clients, version, 6))
        answered += answer.size() >= 6 ? 1 : 0;
    EXPECT_EQ(answered, clients);
}
