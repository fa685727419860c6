// A terminal window as a TCP server, and clients that each connect, send one line and close, back
// to back from a thread of their own (as a batch of `echo line | nc` does). Figures: how long
// until every line is in the window's view and its capture, the longest any connect waited (a
// full backlog makes a client's connect wait a second or more), and how many lines are missing or
// out of order. The window ticks at its usual period; a capture file is open.
//
// Options: --clients N (1000), --runs N (3)
#include "BenchSupport.h"

#include "connection/DataConnection.h"
#include "receive/CircularStringBuffer.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowConnection.h"

#include <QApplication>
#include <QTcpServer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

using Clock = std::chrono::steady_clock;

QByteArray lineOf(int client)
{
    return "line of client " + QByteArray::number(client) + "\r\n";
}

struct Clients
{
    std::atomic<int> sent{0};
    std::atomic<int> failed{0};
    double longestConnectMs = 0;
    int slowConnects = 0; // waited a second or more: the backlog was full
};

// Each client connects (blocking, as nc does), sends its line and closes; no pause between them.
void runClients(quint16 port, int count, Clients &clients)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int client = 0; client < count; ++client) {
        const QByteArray line = lineOf(client);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto start = Clock::now();
        const bool connected =
            ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        const double waited =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        clients.longestConnectMs = qMax(clients.longestConnectMs, waited);
        clients.slowConnects += waited >= 1000 ? 1 : 0;
        if (connected && ::send(fd, line.constData(), size_t(line.size()), 0) == line.size())
            ++clients.sent;
        else
            ++clients.failed;
        ::close(fd);
    }
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Lines of the expected text that are not where they belong in the received text.
int misplacedLines(const QByteArray &expected, const QByteArray &received)
{
    const QList<QByteArray> want = expected.split('\n');
    const QList<QByteArray> got = received.split('\n');
    int wrong = 0;
    for (qsizetype i = 0; i < want.size(); ++i)
        wrong += (i < got.size() && got.at(i) == want.at(i)) ? 0 : 1;
    return wrong;
}

struct Run
{
    double seconds = 0;
    double longestConnectMs = 0;
    int slowConnects = 0;
    int failed = 0;
    int viewWrong = 0;
    int captureWrong = 0;
    bool finished = false;
};

Run oneRun(int count)
{
    Bench::AppSetup setup;
    const quint16 port = freePort();
    const QString capture = setup.home() + QStringLiteral("/capture.txt");
    winTerm *w = setup.openSettings(QStringLiteral("server"),
                                    {QStringLiteral("Port = TCPSERVER:%1").arg(port),
                                     QStringLiteral("RXBufferSize = 1000000")});
    Run run;
    if (!w || !w->capture().StartCapture(capture, false))
        return run;
    w->show();
    w->connection().DoConnect();
    if (!w->core().link().PortOpen)
        return run;
    QByteArray expected;
    for (int client = 0; client < count; ++client)
        expected += lineOf(client);
    Clients clients;
    const auto start = Clock::now();
    std::thread thread([&] { runClients(port, count, clients); });
    run.finished = Bench::runUntil(
        [&] {
            return clients.sent + clients.failed == count &&
                   w->core().RXBuffer()->DataLength() >= expected.size();
        },
        120000);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    thread.join();
    run.longestConnectMs = clients.longestConnectMs;
    run.slowConnects = clients.slowConnects;
    run.failed = clients.failed;
    run.viewWrong = misplacedLines(expected, w->core().RXBuffer()->Data());
    w->capture().StopCapture();
    QFile file(capture);
    run.captureWrong =
        misplacedLines(expected, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    Bench::AppSetup::closeWindow(w);
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::useDefaultPlatform();
    QApplication qapp(argc, argv);
    const int count = int(Bench::numberOption(QStringLiteral("clients"), 1000));
    const int runs = int(Bench::numberOption(QStringLiteral("runs"), 3));
    for (int n = 1; n <= runs; ++n) {
        const Run run = oneRun(count);
        std::printf("run %d: %d back-to-back clients taken in %.2f s%s; longest connect wait "
                    "%.1f ms (%d waited a second or more); %d connects failed; lines misplaced: %d "
                    "in the view, %d in the "
                    "capture\n",
                    n, count, run.seconds, run.finished ? "" : " (gave up)", run.longestConnectMs,
                    run.slowConnects, run.failed, run.viewWrong, run.captureWrong);
        std::fflush(stdout);
    }
    return 0;
}
