// The command servers: remote-control pings per second with one client and their latency, HTTP
// posts with a new connection each, and the processor share of idle servers with the poll
// timer on. Each beside its reference measured in the same run: a bare echo server for the
// pings, a bare fixed-answer server for the posts, the program with its servers off for idle.
// The clients run on their own thread with plain sockets; the servers on the event loop.
#include "app/App.h"
#include "automation/ScriptEngine.h"
#include "automation/TerminalStore.h"
#include "servers/BVHTTPServerSocket.h"
#include "servers/Remote_Socket.h"
#include "terminal/winTerm.h"

#include <QApplication>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int connectTo(int port)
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

bool readExactly(int fd, char *buffer, size_t count)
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

struct Rate
{
    double perSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
};

Rate pings(int port, int count)
{
    std::vector<double> latencies;
    Clock::duration total{};
    runClient([&] {
        const int fd = connectTo(port);
        const char ping[6] = {0x1F, 0, 0, 1, 0, 0};
        char answer[6];
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i) {
            const auto sent = Clock::now();
            if (::write(fd, ping, 6) != 6 || !readExactly(fd, answer, 6))
                break;
            latencies.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        }
        total = Clock::now() - start;
        ::close(fd);
    });
    std::sort(latencies.begin(), latencies.end());
    Rate rate;
    if (latencies.empty())
        return rate;
    rate.perSecond = latencies.size() / std::chrono::duration<double>(total).count();
    rate.p50Ms = latencies[latencies.size() / 2];
    rate.p99Ms = latencies[latencies.size() * 99 / 100];
    return rate;
}

double posts(int port, int count)
{
    const std::string body = "WINID=0&CMD=BytesAvailable";
    const std::string request = "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                                body;
    int answered = 0;
    Clock::duration total{};
    runClient([&] {
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i) {
            const int fd = connectTo(port);
            if (fd < 0 || ::write(fd, request.data(), request.size()) != ssize_t(request.size()))
                break;
            char buffer[4096];
            std::string reply;
            ssize_t n;
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
                reply.append(buffer, size_t(n));
            ::close(fd);
            if (reply.rfind("HTTP/1.1 200", 0) == 0)
                ++answered;
        }
        total = Clock::now() - start;
    });
    return answered / std::chrono::duration<double>(total).count();
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The share of one core the event loop takes over the span.
double idleShare(int ms)
{
    const double before = cpuSeconds();
    const auto start = Clock::now();
    QTimer::singleShot(ms, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return 100.0 * (cpuSeconds() - before) / wall;
}

// The same with a remote-control client connected and silent.
double idleShareWithClient(int port, int ms)
{
    std::thread client([&] {
        const int fd = connectTo(port);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms + 200));
        ::close(fd);
    });
    const double share = idleShare(ms);
    client.join();
    return share;
}

int freePort()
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

// A bare server that answers every connection with a fixed page and closes it.
struct PageReference : QObject
{
    QTcpServer server;
    PageReference()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *client = server.nextPendingConnection();
            connect(client, &QTcpSocket::readyRead, client, [client] {
                client->readAll();
                client->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
                client->disconnectFromHost();
            });
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        });
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication qapp(argc, argv);
    App app;
    app.mTerminalStore = std::make_unique<TerminalStore>();
    app.mScriptEngine = std::make_unique<ScriptEngine>();
    QPointer<winTerm> window = new winTerm;
    window->ConnectionTimer()->stop();
    window->DeviceMonitor()->stop();

    app.Pref_RemoteSocketEnable = false;
    app.Pref_HTTPSocketEnable = false;
    app.InitializeRemoteSocket();
    app.InitializeHTTPSocket();
    const double idleOff = idleShare(3000);

    app.Pref_RemoteSocketEnable = true;
    app.Pref_RemoteSocketPort = freePort();
    app.Pref_RemoteSocketUsePollTimer = true;
    app.Pref_HTTPSocketEnable = true;
    app.Pref_HTTPSocketPort = freePort();
    app.InitializeRemoteSocket();
    app.InitializeHTTPSocket();
    const double idleOn = idleShare(3000);
    const double idleClient = idleShareWithClient(app.Pref_RemoteSocketPort, 3000);

    EchoReference echo;
    const Rate reference = pings(echo.server.serverPort(), 20000);
    const Rate remote = pings(app.Pref_RemoteSocketPort, 20000);
    PageReference page;
    const double pageReference = posts(page.server.serverPort(), 2000);
    const double http = posts(app.Pref_HTTPSocketPort, 2000);

    std::printf("remote OP_PING: %.0f round trips/s, p50 %.3f ms, p99 %.3f ms "
                "(bare echo server: %.0f/s, p99 %.3f ms; target >= 10000/s, p99 < 2 ms)\n",
                remote.perSecond, remote.p50Ms, remote.p99Ms, reference.perSecond, reference.p99Ms);
    std::printf("HTTP POST CMD=BytesAvailable, new connection each: %.0f/s "
                "(bare fixed-page server: %.0f/s; target >= 1000/s)\n",
                http, pageReference);
    std::printf("idle, both servers on with the poll timer: %.2f%% of a core, with a silent "
                "remote client connected %.2f%% (servers off: %.2f%%; target < 1%%)\n",
                idleOn, idleClient, idleOff);
    std::fflush(stdout);
    delete window.data(); // unless the run has closed it already
    return 0;
}
