// Receive-and-send-back over TCP: a window with "LoopbackRXData" connected to a peer on
// 127.0.0.1, against a `socat` echo (EXEC:cat) in alternating runs. The peer sends random bytes
// as fast as they are taken and reads the echo meanwhile; the rate is the size over the time
// until all of it has come back, and every run checks the echo byte for byte. The processor time
// is the window's process (all of it, for the window's runs) and socat's with its cat.
//
// With --trips, each run instead times single-byte round trips: the peer sends one byte, waits for
// its echo and rests a few milliseconds before the next; the figure is the median round trip.
//
// Options: --runs N (5), --mb N (4), --trips N (0: the rate), --set "Key = Value;..." (more lines
// of the window's settings file, as "RefreshInterval = 10" or "DirectRXtoTextDisplay = True"),
// --pty (round trips over a raw pty pair instead: the window on its slave side, or socat with cat)
#include "BenchSupport.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTcpServer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

using Clock = std::chrono::steady_clock;

// A socket's send without SIGPIPE, or a pty's write.
ssize_t put(int fd, const char *data, size_t size)
{
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    return n < 0 && errno == ENOTSOCK ? ::write(fd, data, size) : n;
}

// Sends data on a connected socket (or a pty's master) and reads the echo back, in its own thread.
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
                const ssize_t n = put(mFd, mData.constData() + sent,
                                      size_t(qMin<qint64>(65536, mData.size() - sent)));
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

// Single-byte round trips on a connected socket (or a pty's master), in its own thread.
class TripPeer
{
public:
    explicit TripPeer(int trips)
        : mTrips(trips)
    {}
    ~TripPeer()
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
    bool same() const { return mWrong == 0 && int(mMs.size()) == mTrips; }
    double medianMs() const { return Bench::median(mMs); }

private:
    void run()
    {
        for (int i = 0; i < mTrips; ++i) {
            const char byte = char('A' + i % 26);
            const auto t0 = Clock::now();
            if (put(mFd, &byte, 1) != 1)
                break;
            pollfd p{mFd, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                break;
            char back = 0;
            if (::read(mFd, &back, 1) != 1)
                break;
            mMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            mWrong += back != byte;
            std::this_thread::sleep_for(std::chrono::milliseconds(7));
        }
        mDone = true;
    }

    int mTrips;
    int mFd = -1;
    int mWrong = 0;
    std::vector<double> mMs;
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
    double mbps = 0; // the rate, or the median round trip in ms with --trips
    double cpu = 0;  // seconds of processor time of the echoing side
    bool ok = false;
};

struct Options
{
    qint64 size = 0;
    int trips = 0;
    QStringList settings;
    bool pty = false;
};

// socat echoing through cat, started so that its end (and its processor time) can be awaited.
class SocatEcho
{
public:
    // On a TCP port of 127.0.0.1, or on a pty's slave side.
    explicit SocatEcho(const std::string &address)
    {
        const char *argv[] = {"socat", address.c_str(), "EXEC:cat", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&mPid, "socat", &actions, nullptr, const_cast<char **>(argv), environ) !=
            0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // Once the peer has closed its side: socat ends by itself, after its cat. The processor
    // seconds of both, or -1 when it had to be stopped.
    double finish()
    {
        if (mPid <= 0)
            return -1;
        const double before = childrenCpu();
        for (int i = 0; i < 300; ++i) {
            if (::waitpid(mPid, nullptr, WNOHANG) == mPid) {
                mPid = -1;
                return childrenCpu() - before;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(mPid, SIGTERM);
        ::waitpid(mPid, nullptr, 0);
        mPid = -1;
        return -1;
    }
    ~SocatEcho() { finish(); }

private:
    static double childrenCpu()
    {
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    pid_t mPid = -1;
};

template<typename Peer>
bool awaitPeer(Peer &peer, bool eventLoop)
{
    if (eventLoop)
        Bench::runUntil([&] { return peer.done(); }, 130000, 20);
    while (!peer.done())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// Runs the peer on fd and fills in its figures; the peer closes fd when it goes.
Run drive(int fd, const QByteArray &data, const Options &o, bool eventLoop)
{
    Run r;
    if (o.trips > 0) {
        TripPeer peer(o.trips);
        peer.start(fd);
        awaitPeer(peer, eventLoop);
        r.mbps = peer.medianMs();
        r.ok = peer.same();
    } else {
        EchoPeer peer(data);
        peer.start(fd);
        awaitPeer(peer, eventLoop);
        r.mbps = data.size() / peer.seconds() / 1e6;
        r.ok = peer.same();
    }
    return r;
}

Run viaSocat(const QByteArray &data, const Options &o)
{
    if (o.pty) {
        Bench::Pty pty;
        SocatEcho socat(pty.path.toStdString() + ",rawer");
        // The peer closes its own descriptor; socat ends when the master side goes.
        Run r = drive(::dup(pty.master), data, o, false);
        ::close(pty.master);
        pty.master = -1;
        r.cpu = socat.finish();
        return r;
    }
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    SocatEcho socat("TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr");
    const int fd = connectTo(port);
    if (fd < 0)
        return {};
    Run r = drive(fd, data, o, false);
    r.cpu = socat.finish();
    return r;
}

// The window on a pty: the peer plays the device on the master side.
Run viaWindowPty(const QByteArray &data, const Options &o)
{
    Bench::Pty pty;
    Bench::AppSetup setup;
    setup.listPorts({pty.path});
    QStringList lines{QStringLiteral("Port = ") + pty.path,
                      QStringLiteral("LoopbackRXData = True")};
    lines << o.settings;
    winTerm *w = setup.openSettings(QStringLiteral("loop"), lines);
    if (!w)
        return {};
    w->show();
    w->DoConnect();
    Run r;
    if (Bench::runUntil([&] { return w->PortOpen; }, 5000)) {
        const double cpu0 = Bench::threadCpuSeconds();
        r = drive(::dup(pty.master), data, o, true);
        r.cpu = Bench::threadCpuSeconds() - cpu0;
    }
    w->DoDisconnect();
    Bench::AppSetup::closeWindow(w);
    return r;
}

Run viaWindow(const QByteArray &data, const Options &o)
{
    if (o.pty)
        return viaWindowPty(data, o);
    quint16 port = 0;
    const int server = listenOn(&port);
    Bench::AppSetup setup;
    QStringList lines{QStringLiteral("Port = TCP:127.0.0.1:%1").arg(port),
                      QStringLiteral("LoopbackRXData = True")};
    lines << o.settings;
    winTerm *w = setup.openSettings(QStringLiteral("loop"), lines);
    if (!w || server < 0)
        return {};
    w->show();
    w->DoConnect();
    Bench::runUntil([&] { return w->PortOpen; }, 5000);
    const int fd = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(server);
    Run r;
    if (fd >= 0) {
        Bench::runUntil([&] { return w->PortOpen; }, 5000);
        // The window runs on this thread; the peer's own thread is not counted.
        const double cpu0 = Bench::threadCpuSeconds();
        r = drive(fd, data, o, true);
        r.cpu = Bench::threadCpuSeconds() - cpu0;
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
    Options o;
    o.size = Bench::numberOption(QStringLiteral("mb"), 4) << 20;
    o.trips = int(Bench::numberOption(QStringLiteral("trips"), 0));
    o.settings = Bench::option(QStringLiteral("set")).split(u';', Qt::SkipEmptyParts);
    o.pty = Bench::flagOption(QStringLiteral("pty"));
    if (o.pty && o.trips <= 0) {
        std::printf("--pty times round trips only: give --trips\n");
        return 2;
    }
    QByteArray data;
    if (o.trips <= 0) {
        data.resize(o.size);
        QRandomGenerator random(27);
        random.fillRange(reinterpret_cast<quint32 *>(data.data()), o.size / 4);
    }
    const char *unit = o.trips > 0 ? "ms round trip" : "MB/s";
    std::vector<double> window, reference, ratios, windowCpu, referenceCpu;
    int bad = 0;
    for (int i = 0; i < runs; ++i) {
        const Run a = viaWindow(data, o);
        const Run b = viaSocat(data, o);
        bad += !a.ok + !b.ok;
        window.push_back(a.mbps);
        reference.push_back(b.mbps);
        ratios.push_back(a.mbps / b.mbps);
        windowCpu.push_back(a.cpu);
        referenceCpu.push_back(b.cpu);
        std::printf("run %d: window %.3f %s (cpu %.3f s)%s, socat echo %.3f %s (cpu %.3f s)%s\n",
                    i + 1, a.mbps, unit, a.cpu, a.ok ? "" : " ECHO DIFFERS", b.mbps, unit, b.cpu,
                    b.ok ? "" : " ECHO DIFFERS");
        std::fflush(stdout);
    }
    if (o.trips > 0)
        std::printf("loopback over %s, %d single-byte round trips a run: window median %.3f ms, "
                    "socat echo %.3f ms, median ratio %.2f; cpu window %.3f s, socat %.3f s; "
                    "runs with a wrong echo %d\n",
                    o.pty ? "pty" : "tcp", o.trips, Bench::median(window), Bench::median(reference),
                    Bench::median(ratios), Bench::median(windowCpu), Bench::median(referenceCpu),
                    bad);
    else
        std::printf("loopback over %s, %lld MB random: window %.1f MB/s, socat echo %.1f MB/s, "
                    "median ratio %.2f; cpu window %.3f s, socat %.3f s; runs with a wrong echo "
                    "%d\n",
                    o.pty ? "pty" : "tcp", o.size >> 20, Bench::median(window),
                    Bench::median(reference), Bench::median(ratios), Bench::median(windowCpu),
                    Bench::median(referenceCpu), bad);
    return bad ? 1 : 0;
}
