// Receive-and-send-back over TCP: a window with "LoopbackRXData" connected to a peer on
// 127.0.0.1, against a `socat` echo (EXEC:cat) in alternating runs. The peer sends random bytes
// as fast as they are taken and reads the echo meanwhile; the rate is the size over the time
// until all of it has come back, and every run checks the echo byte for byte.
//
// Options: --runs N (5), --mb N (4)
#include "BenchSupport.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTcpServer>

#include <atomic>
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

using Clock = std::chrono::steady_clock;

// Sends data on a connected socket and reads the echo back, in its own thread.
class EchoPeer
{
public:
    explicit EchoPeer(QByteArray data)
        : mData(std::move(data))
    {}
    ~EchoPeer()
    {
        if (mThread.joinable())
            mThread.join();
        if (mFd >= 0)
            ::close(mFd);
    }
    void start(int fd)
    {
        mFd = fd;
        mThread = std::thread([this] { run(); });
    }
    bool done() const { return mDone; }
    bool same() const { return mEcho == mData; }
    double seconds() const { return mSeconds; }

private:
    void run()
    {
        const auto t0 = Clock::now();
        const auto limit = t0 + std::chrono::seconds(120);
        qint64 sent = 0;
        char buffer[65536];
        while (mEcho.size() < mData.size() && Clock::now() < limit) {
            pollfd p{mFd, short(POLLIN | (sent < mData.size() ? POLLOUT : 0)), 0};
            ::poll(&p, 1, 100);
            if (p.revents & POLLIN) {
                const ssize_t n = ::read(mFd, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                mEcho.append(buffer, n);
            }
            if (sent < mData.size() && (p.revents & POLLOUT)) {
                const ssize_t n =
                    ::send(mFd, mData.constData() + sent,
                           size_t(qMin<qint64>(65536, mData.size() - sent)), MSG_NOSIGNAL);
                if (n > 0)
                    sent += n;
            }
        }
        mSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
        mDone = true;
    }

    QByteArray mData;
    QByteArray mEcho;
    int mFd = -1;
    double mSeconds = 0;
    std::atomic<bool> mDone{false};
    std::thread mThread;
};

int listenOn(quint16 *port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), len) != 0 || ::listen(fd, 1) != 0)
        return -1;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    *port = ntohs(a.sin_port);
    return fd;
}

int connectTo(quint16 port)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
            return fd;
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

struct Run
{
    double mbps = 0;
    bool ok = false;
};

Run finish(EchoPeer &peer, qint64 size, bool eventLoop)
{
    if (eventLoop)
        Bench::runUntil([&] { return peer.done(); }, 130000, 20);
    while (!peer.done())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return {size / peer.seconds() / 1e6, peer.same()};
}

Run viaSocat(const QByteArray &data)
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    Bench::Child socat(
        {"socat", "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr", "EXEC:cat"},
        -1, -1);
    EchoPeer peer(data);
    const int fd = connectTo(port);
    if (fd < 0)
        return {};
    peer.start(fd);
    return finish(peer, data.size(), false);
}

Run viaWindow(const QByteArray &data)
{
    quint16 port = 0;
    const int server = listenOn(&port);
    Bench::AppSetup setup;
    winTerm *w = setup.openSettings(QStringLiteral("loop"),
                                    {QStringLiteral("Port = TCP:127.0.0.1:%1").arg(port),
                                     QStringLiteral("LoopbackRXData = True")});
    if (!w || server < 0)
        return {};
    w->show();
    w->DoConnect();
    Bench::runUntil([&] { return w->PortOpen; }, 5000);
    const int fd = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(server);
    Run r;
    if (fd >= 0) {
        EchoPeer peer(data);
        Bench::runUntil([&] { return w->PortOpen; }, 5000);
        peer.start(fd);
        r = finish(peer, data.size(), true);
    }
    w->DoDisconnect();
    Bench::AppSetup::closeWindow(w);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::useDefaultPlatform();
    QApplication qapp(argc, argv);
    const int runs = int(Bench::numberOption(QStringLiteral("runs"), 5));
    const qint64 size = Bench::numberOption(QStringLiteral("mb"), 4) << 20;
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator random(27);
    random.fillRange(reinterpret_cast<quint32 *>(data.data()), size / 4);
    std::vector<double> window, reference, ratios;
    int bad = 0;
    for (int i = 0; i < runs; ++i) {
        const Run a = viaWindow(data);
        const Run b = viaSocat(data);
        bad += !a.ok + !b.ok;
        window.push_back(a.mbps);
        reference.push_back(b.mbps);
        ratios.push_back(a.mbps / b.mbps);
        std::printf("run %d: window %.1f MB/s%s, socat echo %.1f MB/s%s\n", i + 1, a.mbps,
                    a.ok ? "" : " ECHO DIFFERS", b.mbps, b.ok ? "" : " ECHO DIFFERS");
        std::fflush(stdout);
    }
    std::printf("loopback over tcp, %lld MB random: window %.1f MB/s, socat echo %.1f MB/s, median "
                "ratio %.2f, runs with a wrong echo %d\n",
                size >> 20, Bench::median(window), Bench::median(reference), Bench::median(ratios),
                bad);
    return bad ? 1 : 0;
}
