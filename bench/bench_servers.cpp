// The command servers: remote-control pings per second with one client and their latency, HTTP
// posts and GETs with a new connection each, and the processor share of idle servers with the
// poll timer on. Then hostile clients: a waiting client that resets, 2,000 connect/disconnect
// cycles and 500 parallel connections on each server, and a remote client that sends 100 MB of
// pipelined requests without reading (resident memory, and how long a key typed into a window
// takes to reach its device meanwhile). Each beside its reference measured in the same run: a bare
// echo server for the pings, a bare fixed-answer server for the posts, the program with its servers
// off for idle. The clients run on their own thread with plain sockets; the servers on the event
// loop. With --owner-lookup: owner lookups and connects while other processes hold --pairs idle
// loopback connections (15,000: a socket table of 30,000 lines); with --ab-gets: ab's GETs, one
// connection at a time, beside a Python server replaying the same answer; with --beside-python:
// GETs and pings beside one-connection-at-a-time Python servers; with --traced-pings: pings alone
// between marks for bench/server-syscalls.sh; with --crowds: 500 clients at once on each server.
#include "BenchSupport.h"
#include "ServerBench.h"

#include "app/App.h"
#include "automation/ScriptEngine.h"
#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "platform/SocketOwner.h"
#include "servers/BVHTTPServerSocket.h"
#include "servers/Remote_Socket.h"
#include "stores/TerminalStore.h"
#include "terminal/window/WindowConnection.h"

#include <QApplication>
#include <QFile>
#include <QInputDevice>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace ServerBench;
using Clock = std::chrono::steady_clock;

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

// One request per connection, each answer read to the server's close: answers of 200 a second.
double answeredPerSecond(int port, const std::string &request, int count)
{
    int answered = 0;
    Clock::duration total{};
    runClient([&] {
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i) {
            const int fd = connectTo(port);
            if (fd < 0 || ::write(fd, request.data(), request.size()) != ssize_t(request.size()))
                break;
            char buffer[8192];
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

double posts(int port, int count)
{
    const std::string body = "WINID=0&CMD=BytesAvailable";
    const std::string request = "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                                body;
    return answeredPerSecond(port, request, count);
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

double gets(int port, int count)
{
    const std::string request =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    return answeredPerSecond(port, request, count);
}

void resetConnection(int fd)
{
    const linger hard{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(fd);
}

// Whether the server answers one request on a fresh connection within two seconds.
bool serves(int port, bool http)
{
    bool ok = false;
    runClient([&] {
        const int fd = connectTo(port);
        if (fd < 0)
            return;
        timeval limit{2, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        const std::string get =
            "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
        const char ping[6] = {0x1F, 0, 0, 1, 0, 0};
        if (http)
            ok = ::write(fd, get.data(), get.size()) == ssize_t(get.size());
        else
            ok = ::write(fd, ping, 6) == 6;
        char answer[16];
        ok = ok && ::read(fd, answer, sizeof answer) > 0;
        ::close(fd);
    });
    return ok;
}

// A served client and a second one that came at the same moment and waits behind it; the
// second resets before its turn, then the first leaves.
bool servesAfterAWaitingReset(int port, bool http)
{
    const int first = connectTo(port);
    resetConnection(connectTo(port));
    runClient([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::close(first);
    });
    return serves(port, http);
}

void cycles(int port, int count)
{
    runClient([&] {
        for (int i = 0; i < count; ++i) {
            const int fd = connectTo(port);
            if (fd >= 0)
                (i % 2 ? resetConnection(fd) : (void)::close(fd));
            if (qEnvironmentVariableIsSet("BENCH_TRACE") && i % 100 == 0)
                std::fprintf(stderr, "cycle %d on %d\n", i, port);
        }
    });
}

// Connections opened all at once (without waiting for each), held a moment, then closed.
void crowd(int port, int count)
{
    runClient([&] {
        std::vector<int> fds;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < count; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
            fds.push_back(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (int fd : fds)
            ::close(fd);
    });
}

struct FloodResult
{
    double sentMB = 0;
    double idleMB = 0;
    double peakMB = 0;
    double worstKeyMs = 0;
    double medianKeyMs = 0;
    int keys = 0;
    int answersAfter = 0;
};

// A remote client sends 100 MB of six-byte GetAllParameters requests and reads nothing for the
// span; meanwhile a key is typed into a window every 50 ms and timed to its pty. Then the
// client reads, and must get answers.
FloodResult flood(App &app, int port, qint64 bytes, int spanMs)
{
    FloodResult r;
    Bench::Pty pty;
    QFile ini(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Brenvale/ports.ini"));
    QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Brenvale"));
    if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ini.write(pty.path.toUtf8() + '\n');
    ini.close();
    app.GetSerialPorts(false, true);
    auto *w = new winTerm;
    w->core().settings().connection.PortName = pty.path;
    w->show();
    w->connection().DoConnect();
    QWidget *keyTarget = w->txtDataWrap();
    Bench::idle(300);
    r.idleMB = Bench::residentBytes() / 1e6;
    r.peakMB = r.idleMB;
    std::atomic<bool> done{false};
    std::atomic<qint64> sent{0};
    const int fd = connectTo(port);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::thread sender([&] {
        QByteArray chunk;
        for (int i = 0; i < 10000; ++i)
            chunk += QByteArray("\x1f\x00\x00\x01\x70\x00", 6);
        const auto until = Clock::now() + std::chrono::milliseconds(spanMs);
        while (sent < bytes && Clock::now() < until) {
            const ssize_t n = ::send(fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
            if (n > 0)
                sent += n;
            else {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 20);
            }
        }
        done = true;
    });
    std::vector<double> keyMs;
    std::atomic<bool> typing{true};
    std::atomic<bool> typistDone{false};
    const QInputDevice *keyboard = QInputDevice::primaryKeyboard();
    std::thread typist([&] {
        char got[64];
        while (typing) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const auto typed = Clock::now();
            QCoreApplication::postEvent(
                keyTarget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 0, 0, 0,
                                         QStringLiteral("a"), false, 1, keyboard));
            pollfd p{pty.master, POLLIN, 0};
            if (::poll(&p, 1, 2000) > 0 && ::read(pty.master, got, sizeof got) > 0)
                keyMs.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - typed).count());
            else
                keyMs.push_back(2000);
        }
        typistDone = true;
    });
    Bench::runUntil(
        [&] {
            r.peakMB = std::max(r.peakMB, Bench::residentBytes() / 1e6);
            if (done)
                typing = false; // the last key is still served by this loop
            return done && typistDone;
        },
        spanMs + 5000, 20);
    typing = false;
    typist.join();
    sender.join();
    r.sentMB = sent / 1e6;
    r.keys = int(keyMs.size());
    r.worstKeyMs = keyMs.empty() ? 0 : *std::max_element(keyMs.begin(), keyMs.end());
    r.medianKeyMs = Bench::median(keyMs);
    if (qEnvironmentVariableIsSet("BENCH_TRACE")) {
        for (size_t i = 0; i < keyMs.size(); ++i)
            std::fprintf(stderr, "key %zu: %.1f ms\n", i, keyMs[i]);
    }
    // Now it reads: answers keep coming.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::atomic<int> answers{0};
    std::thread reader([&] {
        timeval limit{2, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char buffer[65536];
        qint64 total = 0;
        while (total < 10 * 1000 * 1000) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            total += n;
        }
        answers = int(total / 1000);
    });
    Bench::runUntil([&] { return answers > 0; }, 20000, 20);
    reader.join();
    r.answersAfter = answers;
    resetConnection(fd);
    Bench::idle(200);
    w->connection().DoDisconnect();
    w->core().settings().frame.PreventWindowClosure = false;
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return r;
}

// Idle loopback connections held by helper processes, each within its own file limit, so that
// the system's socket tables are long: each connection is two lines of /proc/net/tcp. The
// helpers only make system calls between fork and their end.
class IdleConnections
{
public:
    explicit IdleConnections(int pairs)
    {
        rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files);
        const int perHelper = int(std::min<rlim_t>(files.rlim_max / 2 - 64, 1 << 20));
        for (int left = pairs; left > 0; left -= perHelper) {
            int ready[2];
            if (pipe2(ready, O_CLOEXEC) != 0)
                return;
            const pid_t pid = fork();
            if (pid == 0) {
                ::close(ready[0]);
                hold(std::min(left, perHelper), ready[1]);
            }
            ::close(ready[1]);
            char done = 0;
            if (pid > 0 && ::read(ready[0], &done, 1) == 1)
                mHelpers.push_back(pid);
            ::close(ready[0]);
        }
    }
    ~IdleConnections()
    {
        for (const pid_t pid : mHelpers) {
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

private:
    [[noreturn]] static void hold(int pairs, int ready)
    {
        rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listener, reinterpret_cast<sockaddr *>(&address), length);
        listen(listener, 4096);
        getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
        for (int i = 0; i < pairs; ++i) {
            const int client = socket(AF_INET, SOCK_STREAM, 0);
            if (::connect(client, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
                accept(listener, nullptr, nullptr) < 0)
                break;
        }
        const char done = 1;
        (void)!::write(ready, &done, 1);
        for (;;)
            pause();
    }

    std::vector<pid_t> mHelpers;
};

int socketTableLines()
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    return table.open(QIODevice::ReadOnly) ? int(table.readAll().count('\n')) - 1 : 0;
}

struct Spread
{
    double medianMs = 0;
    double p99Ms = 0;
    double worstMs = 0;
    int over5Ms = 0;
};

Spread spreadOf(std::vector<double> ms)
{
    Spread spread;
    if (ms.empty())
        return spread;
    std::sort(ms.begin(), ms.end());
    spread.medianMs = Bench::median(ms);
    spread.p99Ms = ms[ms.size() * 99 / 100];
    spread.worstMs = ms.back();
    spread.over5Ms = int(std::count_if(ms.begin(), ms.end(), [](double v) { return v >= 5; }));
    return spread;
}

void printSpread(const char *what, const Spread &s)
{
    std::printf("  %s: median %.3f ms, p99 %.3f ms, worst %.3f ms, %d of them 5 ms or more\n", what,
                s.medianMs, s.p99Ms, s.worstMs, s.over5Ms);
}

// The owner of a real loopback connection's peer, looked up count times.
Spread ownerLookups(int count)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const int fd = connectTo(server.serverPort());
    server.waitForNewConnection(5000);
    QTcpSocket *accepted = server.nextPendingConnection();
    const Platform::TcpEnd peer{accepted->peerAddress(), accepted->peerPort()};
    const Platform::TcpEnd ours{accepted->localAddress(), accepted->localPort()};
    // One asker for all the lookups, as the servers keep one.
    Platform::SocketOwner owners;
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        if (!owners.peerOwner(peer, ours))
            ms.push_back(1e9); // shows as a failure
        else
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    ::close(fd);
    return spreadOf(ms);
}

// count fresh connections, each one request and its answer: from connect to the answer.
Spread connectsAnswered(int port, bool http, int count)
{
    std::vector<double> ms;
    runClient([&] {
        const std::string get =
            "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
        const char ping[6] = {0x1F, 0, 0, 1, 0, 0};
        for (int i = 0; i < count; ++i) {
            const auto start = Clock::now();
            const int fd = connectTo(port);
            char answer[6];
            const bool sent = http ? ::write(fd, get.data(), get.size()) == ssize_t(get.size())
                                   : ::write(fd, ping, 6) == 6;
            const bool answered = sent && readExactly(fd, answer, sizeof answer);
            ms.push_back(
                answered ? std::chrono::duration<double, std::milli>(Clock::now() - start).count()
                         : 1e9);
            ::close(fd);
        }
    });
    return spreadOf(ms);
}

// A server in Python that takes one connection at a time and answers each request with the
// same bytes; it prints its port.
const char *replayScript = R"(
import socket, sys
answer = open(sys.argv[1], 'rb').read()
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(('127.0.0.1', 0))
server.listen(128)
print(server.getsockname()[1], flush=True)
while True:
    client, _ = server.accept()
    request = b''
    while b'\r\n\r\n' not in request:
        chunk = client.recv(65536)
        if not chunk:
            break
        request += chunk
    client.sendall(answer)
    client.close()
)";

QByteArray answerToGet(int port)
{
    QByteArray reply;
    runClient([&] {
        const int fd = connectTo(port);
        const std::string get =
            "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
        if (::write(fd, get.data(), get.size()) == ssize_t(get.size())) {
            char buffer[8192];
            ssize_t n;
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
                reply.append(buffer, n);
        }
        ::close(fd);
    });
    return reply;
}

// ab's requests per second, one connection at a time; 0 when a request failed.
double abRate(int port, int count)
{
    QProcess ab;
    ab.start(QStringLiteral("ab"),
             {QStringLiteral("-q"), QStringLiteral("-n"), QString::number(count),
              QStringLiteral("-c"), QStringLiteral("1"),
              QStringLiteral("http://127.0.0.1:%1/").arg(port)});
    Bench::runUntil([&] { return ab.state() == QProcess::NotRunning; }, 300000);
    const QString out = QString::fromUtf8(ab.readAllStandardOutput());
    const QRegularExpressionMatch rate =
        QRegularExpression(QStringLiteral("Requests per second:\\s+([0-9.]+)")).match(out);
    const QRegularExpressionMatch failed =
        QRegularExpression(QStringLiteral("Failed requests:\\s+([0-9]+)")).match(out);
    if (!rate.hasMatch() || !failed.hasMatch() || failed.captured(1) != QStringLiteral("0") ||
        out.contains(QStringLiteral("Non-2xx")))
        return 0;
    return rate.captured(1).toDouble();
}

// ab's GETs against the HTTP server and against the Python server replaying its answer, in
// turns; medians of the rounds.
void abBesidePython(int httpPort, int rounds)
{
    QTemporaryDir dir;
    const QString answerFile = dir.filePath(QStringLiteral("answer"));
    QFile answer(answerFile);
    if (!answer.open(QIODevice::WriteOnly) || answer.write(answerToGet(httpPort)) <= 0) {
        std::printf("ab GETs: no answer to replay\n");
        return;
    }
    answer.close();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(replayScript), answerFile});
    Bench::runUntil([&] { return python.canReadLine(); }, 10000);
    const int pythonPort = python.readLine().trimmed().toInt();
    PageReference page;
    std::vector<double> ours, reference, bare;
    for (int round = 0; round < rounds; ++round) {
        reference.push_back(abRate(pythonPort, 2000));
        const double cpuBefore = cpuSeconds();
        ours.push_back(abRate(httpPort, 2000));
        const double cpuUs = (cpuSeconds() - cpuBefore) / 2000 * 1e6;
        bare.push_back(abRate(page.server.serverPort(), 2000));
        std::printf("  round %d: HTTP server %.0f/s (%.0f us of processor a request), Python "
                    "replay %.0f/s, bare Qt page server %.0f/s\n",
                    round + 1, ours.back(), cpuUs, reference.back(), bare.back());
    }
    python.kill();
    python.waitForFinished();
    // Each round's two runs came one after the other: their ratio is least touched by load.
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size(); ++i)
        ratios.push_back(ours[i] / std::max(1.0, reference[i]));
    std::printf("ab -n 2000 -c 1 GETs, median of %d: %.0f/s (one-connection Python server "
                "replaying the same answer: %.0f/s; median ratio of the rounds %.2fx, target >= "
                "0.6x; bare Qt page server %.0f/s), socket table %d lines\n",
                rounds, Bench::median(ours), Bench::median(reference), Bench::median(ratios),
                Bench::median(bare), socketTableLines());
}

// A server in Python that takes one connection at a time and sends back whatever it reads: the
// pings' reference. It prints its port.
const char *echoScript = R"(
import socket
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(('127.0.0.1', 0))
server.listen(128)
print(server.getsockname()[1], flush=True)
while True:
    client, _ = server.accept()
    while True:
        data = client.recv(65536)
        if not data:
            break
        client.sendall(data)
    client.close()
)";

// A Python script run as a server; its port, or 0.
int startPythonServer(QProcess &python, const QStringList &arguments)
{
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    Bench::runUntil([&] { return python.canReadLine(); }, 10000);
    return python.readLine().trimmed().toInt();
}

// GETs with a new connection each and pings over one connection, each against its Python
// reference in the same round, the same client for both; medians of the rounds' ratios.
void besidePython(int remotePort, int httpPort, int rounds)
{
    QTemporaryDir dir;
    const QString answerFile = dir.filePath(QStringLiteral("answer"));
    QFile answer(answerFile);
    if (!answer.open(QIODevice::WriteOnly) || answer.write(answerToGet(httpPort)) <= 0) {
        std::printf("beside Python: no answer to replay\n");
        return;
    }
    answer.close();
    QProcess replay;
    QProcess echo;
    const int replayPort = startPythonServer(
        replay, {QStringLiteral("-c"), QString::fromLatin1(replayScript), answerFile});
    const int echoPort =
        startPythonServer(echo, {QStringLiteral("-c"), QString::fromLatin1(echoScript)});
    std::vector<double> getRatios, pingRatios;
    for (int round = 0; round < rounds; ++round) {
        const double pythonGets = gets(replayPort, 3000);
        const double ourGets = gets(httpPort, 3000);
        const Rate pythonPings = pings(echoPort, 20000);
        const Rate ourPings = pings(remotePort, 20000);
        getRatios.push_back(ourGets / std::max(1.0, pythonGets));
        pingRatios.push_back(ourPings.perSecond / std::max(1.0, pythonPings.perSecond));
        std::printf("  round %d: GETs %.0f/s (Python %.0f/s, %.2fx); pings %.0f/s, p99 %.3f ms "
                    "(Python %.0f/s, p99 %.3f ms, %.2fx)\n",
                    round + 1, ourGets, pythonGets, getRatios.back(), ourPings.perSecond,
                    ourPings.p99Ms, pythonPings.perSecond, pythonPings.p99Ms, pingRatios.back());
    }
    replay.kill();
    echo.kill();
    replay.waitForFinished();
    echo.waitForFinished();
    std::printf("beside one-connection-at-a-time Python servers, median of %d rounds: HTTP GETs "
                "%.2fx (target >= 0.8x), pings over one connection %.2fx (target >= 0.5x)\n",
                rounds, Bench::median(getRatios), Bench::median(pingRatios));
}

// Pings alone, then GETs alone, each between two marks that a trace of system calls can find (a
// look-up of a file that does not exist): the main thread's calls between them are the server's
// cost of them.
void tracedRequests(int remotePort, int httpPort, int count)
{
    pings(remotePort, 100); // the connection's first steps are not counted
    (void)!::access("/brenvale-bench-pings-begin", F_OK);
    const Rate rate = pings(remotePort, count);
    (void)!::access("/brenvale-bench-pings-end", F_OK);
    (void)!::access("/brenvale-bench-gets-begin", F_OK);
    const double getRate = gets(httpPort, count);
    (void)!::access("/brenvale-bench-gets-end", F_OK);
    std::printf("%d pings traced: %.0f/s; %d GETs traced: %.0f/s\n", count, rate.perSecond, count,
                getRate);
}

// Clients all at once, each sending its request once connected and reading its answer to the
// end (HTTP) or to its first 6 bytes (remote, then it leaves): how many were answered.
int crowdAnswered(int port, int count, const std::string &request, size_t answerBytes)
{
    int answered = 0;
    runClient([&] {
        std::vector<int> fds(static_cast<size_t>(count), -1);
        std::vector<std::string> replies(static_cast<size_t>(count));
        std::vector<bool> sent(static_cast<size_t>(count), false);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int &fd : fds) {
            fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        }
        const auto until = Clock::now() + std::chrono::seconds(60);
        for (int open = count; open > 0 && Clock::now() < until;) {
            std::vector<pollfd> waits;
            for (size_t i = 0; i < fds.size(); ++i) {
                if (fds[i] >= 0)
                    waits.push_back({fds[i], short(sent[i] ? POLLIN : POLLOUT), 0});
            }
            ::poll(waits.data(), waits.size(), 100);
            open = 0;
            for (size_t i = 0; i < fds.size(); ++i) {
                if (fds[i] < 0)
                    continue;
                if (!sent[i]) {
                    const ssize_t n = ::send(fds[i], request.data(), request.size(), MSG_NOSIGNAL);
                    sent[i] = n == ssize_t(request.size());
                    if (n < 0 && errno != EAGAIN && errno != ENOTCONN) {
                        ::close(fds[i]);
                        fds[i] = -1;
                        continue;
                    }
                    ++open;
                    continue;
                }
                char buffer[65536];
                const ssize_t n = ::recv(fds[i], buffer, sizeof buffer, MSG_DONTWAIT);
                if (n > 0)
                    replies[i].append(buffer, size_t(n));
                if (n == 0 || (n < 0 && errno != EAGAIN) || replies[i].size() >= answerBytes) {
                    ::close(fds[i]);
                    fds[i] = -1;
                    continue;
                }
                ++open;
            }
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i] >= 0)
                ::close(fds[i]);
            answered += replies[i].size() >= std::min<size_t>(answerBytes, 6) ? 1 : 0;
        }
    });
    return answered;
}

// Connects and owner lookups with a long socket table, beside a bare echo server.
void ownerLookupsWithLongTable(int remotePort, int httpPort, int pairs)
{
    const int before = socketTableLines();
    const Spread lookupsBefore = ownerLookups(500);
    const Spread connectsBefore = connectsAnswered(remotePort, false, 500);
    IdleConnections idle(pairs);
    const int lines = socketTableLines();
    EchoReference echo;
    const Spread lookups = ownerLookups(500);
    const Spread remote = connectsAnswered(remotePort, false, 500);
    const Spread http = connectsAnswered(httpPort, true, 500);
    const Spread bare = connectsAnswered(echo.server.serverPort(), false, 500);
    std::printf("owner lookups and connects (target: each < 5 ms); socket table of %d lines, "
                "%d before the idle connections:\n",
                lines, before);
    printSpread("500 owner lookups, before", lookupsBefore);
    printSpread("500 owner lookups", lookups);
    printSpread("500 remote connects answered, before", connectsBefore);
    printSpread("500 remote connects answered", remote);
    printSpread("500 HTTP GETs answered (first bytes)", http);
    printSpread("500 connects to a bare echo server answered", bare);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    // The warnings of clients that leave are logged, not waited for.
    qputenv("BRENVALE_TEST_DIALOGS", home.filePath(QStringLiteral("dialogs.log")).toUtf8());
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
    if (Bench::flagOption(QStringLiteral("owner-lookup")) ||
        Bench::flagOption(QStringLiteral("ab-gets"))) {
        // Owner lookups and connects against a socket table of --pairs idle connections (15,000
        // by default), and ab's GETs beside a Python server replaying the same answer.
        app.Pref_RemoteSocketEnable = true;
        app.Pref_RemoteSocketPort = freePort();
        app.Pref_HTTPSocketEnable = true;
        app.Pref_HTTPSocketPort = freePort();
        app.InitializeRemoteSocket();
        app.InitializeHTTPSocket();
        if (Bench::flagOption(QStringLiteral("owner-lookup")))
            ownerLookupsWithLongTable(app.Pref_RemoteSocketPort, app.Pref_HTTPSocketPort,
                                      int(Bench::numberOption(QStringLiteral("pairs"), 15000)));
        if (Bench::flagOption(QStringLiteral("ab-gets")))
            abBesidePython(app.Pref_HTTPSocketPort,
                           int(Bench::numberOption(QStringLiteral("rounds"), 3)));
        std::fflush(stdout);
        delete window.data();
        return 0;
    }
    if (Bench::flagOption(QStringLiteral("beside-python")) ||
        Bench::flagOption(QStringLiteral("traced-pings")) ||
        Bench::flagOption(QStringLiteral("crowds"))) {
        // Side by side with Python servers (--rounds, 5 by default); pings and GETs alone for a
        // trace of system calls (--count, 20,000 by default); 500 clients at once on each server.
        app.Pref_RemoteSocketEnable = true;
        app.Pref_RemoteSocketPort = freePort();
        app.Pref_HTTPSocketEnable = true;
        app.Pref_HTTPSocketPort = freePort();
        app.InitializeRemoteSocket();
        app.InitializeHTTPSocket();
        if (Bench::flagOption(QStringLiteral("beside-python")))
            besidePython(app.Pref_RemoteSocketPort, app.Pref_HTTPSocketPort,
                         int(Bench::numberOption(QStringLiteral("rounds"), 5)));
        if (Bench::flagOption(QStringLiteral("traced-pings")))
            tracedRequests(app.Pref_RemoteSocketPort, app.Pref_HTTPSocketPort,
                           int(Bench::numberOption(QStringLiteral("count"), 20000)));
        if (Bench::flagOption(QStringLiteral("crowds"))) {
            const std::string get =
                "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(app.Pref_HTTPSocketPort) +
                "\r\n\r\n";
            const std::string ping("\x1f\x00\x00\x01\x00\x00", 6);
            const auto start = Clock::now();
            const int http = crowdAnswered(app.Pref_HTTPSocketPort, 500, get, 1 << 20);
            const auto between = Clock::now();
            const int remote = crowdAnswered(app.Pref_RemoteSocketPort, 500, ping, 6);
            const auto end = Clock::now();
            std::printf("500 clients at once: HTTP %d answered in %.2f s, remote %d answered in "
                        "%.2f s (target: all, none kept waiting for a second try to connect)\n",
                        http, std::chrono::duration<double>(between - start).count(), remote,
                        std::chrono::duration<double>(end - between).count());
        }
        std::fflush(stdout);
        delete window.data();
        return 0;
    }
    if (Bench::flagOption(QStringLiteral("gets-only"))) {
        // GETs per second alone, beside the bare page server, alternating; medians of five.
        app.Pref_HTTPSocketEnable = true;
        app.Pref_HTTPSocketPort = freePort();
        app.InitializeHTTPSocket();
        PageReference page;
        std::vector<double> ours, bare;
        for (int run = 0; run < 5; ++run) {
            bare.push_back(gets(page.server.serverPort(), 3000));
            ours.push_back(gets(app.Pref_HTTPSocketPort, 3000));
        }
        std::printf("HTTP GET, new connection each, median of 5: %.0f/s (bare fixed-page server: "
                    "%.0f/s)\n",
                    Bench::median(ours), Bench::median(bare));
        delete window.data();
        return 0;
    }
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
    const double pageGets = gets(page.server.serverPort(), 3000);
    const double httpGets = gets(app.Pref_HTTPSocketPort, 3000);

    const int remotePort = app.Pref_RemoteSocketPort;
    const int httpPort = app.Pref_HTTPSocketPort;
    const bool remoteAfterReset = servesAfterAWaitingReset(remotePort, false);
    const bool httpAfterReset = servesAfterAWaitingReset(httpPort, true);
    cycles(remotePort, 2000);
    cycles(httpPort, 2000);
    const bool remoteAfterCycles = serves(remotePort, false);
    const bool httpAfterCycles = serves(httpPort, true);
    crowd(remotePort, 500);
    crowd(httpPort, 500);
    const bool remoteAfterCrowd = serves(remotePort, false);
    const bool httpAfterCrowd = serves(httpPort, true);
    const FloodResult pipelined =
        flood(app, remotePort, 100 * 1000 * 1000,
              int(Bench::numberOption(QStringLiteral("flood-ms"), 10000)));

    std::printf("remote OP_PING: %.0f round trips/s, p50 %.3f ms, p99 %.3f ms "
                "(bare echo server: %.0f/s, p99 %.3f ms; target >= 10000/s, p99 < 2 ms)\n",
                remote.perSecond, remote.p50Ms, remote.p99Ms, reference.perSecond, reference.p99Ms);
    std::printf("HTTP POST CMD=BytesAvailable, new connection each: %.0f/s "
                "(bare fixed-page server: %.0f/s; target >= 1000/s)\n",
                http, pageReference);
    std::printf("HTTP GET, new connection each: %.0f/s (bare fixed-page server: %.0f/s)\n",
                httpGets, pageGets);
    std::printf("after a waiting client resets: remote %s, HTTP %s; after 2000 connect/disconnect "
                "cycles: remote %s, HTTP %s; after 500 parallel connections: remote %s, HTTP %s\n",
                remoteAfterReset ? "serves" : "STOPPED", httpAfterReset ? "serves" : "STOPPED",
                remoteAfterCycles ? "serves" : "STOPPED", httpAfterCycles ? "serves" : "STOPPED",
                remoteAfterCrowd ? "serves" : "STOPPED", httpAfterCrowd ? "serves" : "STOPPED");
    std::printf("pipelined flood without reading: %.1f MB sent, resident %.1f MB idle, %.1f MB at "
                "most (+%.1f MB; target < 50), %d keys typed, the slowest reached its device in "
                "%.1f ms (target < 100; median %.1f ms), %d kB of answers once the client read\n",
                pipelined.sentMB, pipelined.idleMB, pipelined.peakMB,
                pipelined.peakMB - pipelined.idleMB, pipelined.keys, pipelined.worstKeyMs,
                pipelined.medianKeyMs, pipelined.answersAfter);
    std::printf("idle, both servers on with the poll timer: %.2f%% of a core, with a silent "
                "remote client connected %.2f%% (servers off: %.2f%%; target < 1%%)\n",
                idleOn, idleClient, idleOff);
    std::fflush(stdout);
    delete window.data(); // unless the run has closed it already
    return 0;
}
