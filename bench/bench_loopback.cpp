// Receive-and-send-back over TCP: a window with "LoopbackRXData" connected to a peer on
// 127.0.0.1, against a `socat` echo (EXEC:cat) in alternating runs. The peer listens for the
// window and sends random bytes from the moment it accepts, as fast as they are taken, and reads
// the echo meanwhile (socat listens and the peer connects to it); the rate is the size over the
// time from the accept (the connect) until all of it has come back, and every run checks the echo
// byte for byte. Also reported: how long after the first byte sent its echo came, and the peak
// resident size of this process during a window's run (its peer makes its bytes as it goes and
// keeps none). The processor time is the window's thread and socat's with its cat.
//
// With --trips, each run instead times single-byte round trips: the peer sends one byte, waits for
// its echo and rests a few milliseconds before the next; the figure is the median round trip.
//
// Options: --runs N (5), --mb N (4), --trips N (0: the rate), --set "Key = Value;..." (more lines
// of the window's settings file, as "RefreshInterval = 10" or "DirectRXtoTextDisplay = True"),
// --pty (round trips over a raw pty pair instead: the window on its slave side, or socat with cat)
#include "BenchSupport.h"
#include "core/TerminalCore.h"
#include "terminal/window/WindowConnection.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTcpServer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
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

// The bytes a peer sends: a random block repeated, each repeat changed by its number, so that no
// run needs the whole of them in memory.
class Pattern
{
public:
    explicit Pattern(qint64 size)
        : mSize(size)
        , mBlock(1 << 20, Qt::Uninitialized)
    {
        QRandomGenerator random(27);
        random.fillRange(reinterpret_cast<quint32 *>(mBlock.data()), mBlock.size() / 4);
    }
    qint64 size() const { return mSize; }
    // Up to n bytes from offset at into out; the count.
    qint64 fill(qint64 at, char *out, qint64 n) const
    {
        n = qMin(n, mSize - at);
        for (qint64 i = 0; i < n; ++i)
            out[i] = byteAt(at + i);
        return n;
    }
    char byteAt(qint64 at) const
    {
        return char(mBlock.at(at % mBlock.size()) ^ char(at / mBlock.size()));
    }

private:
    qint64 mSize;
    QByteArray mBlock;
};

// Sends the pattern on a connected socket (or a pty's master) and checks the echo as it comes,
// in its own thread. Given a listening socket, it accepts first and counts from the accept.
class EchoPeer
{
public:
    explicit EchoPeer(const Pattern &pattern)
        : mPattern(pattern)
    {}
    ~EchoPeer()
    {
        if (mThread.joinable())
            mThread.join();
        if (mFd >= 0)
            ::close(mFd);
    }
    void start(int fd, bool accepting = false)
    {
        mThread = std::thread([this, fd, accepting] {
            mFd = accepting ? acceptOne(fd) : fd;
            if (mFd >= 0)
                run();
            mDone = true;
        });
    }
    bool done() const { return mDone; }
    bool same() const { return mWrong == 0 && mEchoed == mPattern.size(); }
    double seconds() const { return mSeconds; }
    double firstEchoMs() const { return mFirstEchoMs; }

private:
    static int acceptOne(int server)
    {
        pollfd p{server, POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0)
            return -1;
        return ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    }
    void run()
    {
        const auto t0 = Clock::now();
        const auto limit = t0 + std::chrono::seconds(120);
        Clock::time_point firstSent;
        qint64 sent = 0;
        qint64 queued = 0; // of out, from outAt
        qint64 outAt = 0;
        std::vector<char> out(65536);
        char buffer[65536];
        while (mEchoed < mPattern.size() && Clock::now() < limit) {
            pollfd p{mFd, short(POLLIN | (sent < mPattern.size() ? POLLOUT : 0)), 0};
            ::poll(&p, 1, 100);
            if (p.revents & POLLIN) {
                const ssize_t n = ::read(mFd, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                if (mEchoed == 0)
                    mFirstEchoMs =
                        std::chrono::duration<double, std::milli>(Clock::now() - firstSent).count();
                for (ssize_t i = 0; i < n; ++i)
                    mWrong += buffer[i] != mPattern.byteAt(mEchoed + i);
                mEchoed += n;
            }
            if (sent < mPattern.size() && (p.revents & POLLOUT)) {
                if (queued == 0) {
                    queued = mPattern.fill(sent, out.data(), qint64(out.size()));
                    outAt = 0;
                }
                const ssize_t n = put(mFd, out.data() + outAt, size_t(queued));
                if (n > 0) {
                    if (sent == 0)
                        firstSent = Clock::now();
                    sent += n;
                    outAt += n;
                    queued -= n;
                }
            }
        }
        mSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    }

    const Pattern &mPattern;
    qint64 mEchoed = 0;
    qint64 mWrong = 0;
    int mFd = -1;
    double mSeconds = 0;
    double mFirstEchoMs = -1;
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
    double firstEchoMs = -1;
    double peakMb = 0; // the peak resident size of this process, for the window
    bool ok = false;
};

// The peak resident size of this process since the last reset, in MB.
double peakResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Starts the peak over from the present resident size.
void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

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

// Runs the peer on fd and fills in its figures; the peer closes fd when it goes. With
// accepting, fd is a listening socket and the peer takes the first connection from it.
Run drive(int fd, const Pattern &data, const Options &o, bool eventLoop,
          const std::function<void()> &whileAccepting = {})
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
        peer.start(fd, bool(whileAccepting));
        if (whileAccepting)
            whileAccepting();
        awaitPeer(peer, eventLoop);
        r.mbps = data.size() / peer.seconds() / 1e6;
        r.firstEchoMs = peer.firstEchoMs();
        r.ok = peer.same();
    }
    return r;
}

Run viaSocat(const Pattern &data, const Options &o)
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
Run viaWindowPty(const Pattern &data, const Options &o)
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
    w->connection().DoConnect();
    Run r;
    if (Bench::runUntil([&] { return w->core().link().PortOpen; }, 5000)) {
        const double cpu0 = Bench::threadCpuSeconds();
        r = drive(::dup(pty.master), data, o, true);
        r.cpu = Bench::threadCpuSeconds() - cpu0;
    }
    w->connection().DoDisconnect();
    Bench::AppSetup::closeWindow(w);
    return r;
}

Run viaWindow(const Pattern &data, const Options &o)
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
    Bench::idle(100);
    Run r;
    resetPeakResident();
    // The window runs on this thread; the peer's own thread is not counted.
    const double cpu0 = Bench::threadCpuSeconds();
    if (o.trips > 0) {
        w->connection().DoConnect();
        const int fd = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            r = drive(fd, data, o, true);
    } else {
        // The peer sends from the accept, while the window is still connecting.
        r = drive(server, data, o, true, [w] { w->connection().DoConnect(); });
    }
    r.cpu = Bench::threadCpuSeconds() - cpu0;
    r.peakMb = peakResidentMb();
    ::close(server);
    w->connection().DoDisconnect();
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
    const Pattern data(o.trips > 0 ? 0 : o.size);
    const char *unit = o.trips > 0 ? "ms round trip" : "MB/s";
    std::vector<double> window, reference, ratios, windowCpu, referenceCpu, windowFirst,
        referenceFirst, windowPeak;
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
        windowFirst.push_back(a.firstEchoMs);
        referenceFirst.push_back(b.firstEchoMs);
        windowPeak.push_back(a.peakMb);
        std::printf("run %d: window %.3f %s (cpu %.3f s, first echo %.1f ms, peak %.1f MB)%s, "
                    "socat echo %.3f %s (cpu %.3f s, first echo %.1f ms)%s\n",
                    i + 1, a.mbps, unit, a.cpu, a.firstEchoMs, a.peakMb,
                    a.ok ? "" : " ECHO DIFFERS", b.mbps, unit, b.cpu, b.firstEchoMs,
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
        std::printf("loopback over %s from the accept, %lld MB random, medians (ranges) of %d "
                    "runs: window %s MB/s, socat echo %s MB/s, ratio %s; first echo window %s "
                    "ms, socat %s ms; peak of the window's process %s MB; cpu window %s s, "
                    "socat %s s; runs with a wrong echo %d\n",
                    o.pty ? "pty" : "tcp", o.size >> 20, runs, Bench::spread(window, 1).c_str(),
                    Bench::spread(reference, 1).c_str(), Bench::spread(ratios).c_str(),
                    Bench::spread(windowFirst, 1).c_str(), Bench::spread(referenceFirst, 1).c_str(),
                    Bench::spread(windowPeak, 0).c_str(), Bench::spread(windowCpu, 3).c_str(),
                    Bench::spread(referenceCpu, 3).c_str(), bad);
    return bad ? 1 : 0;
}
