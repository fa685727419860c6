// Receiving a flood through a pseudo-terminal into a window, against `cat` draining the same kind
// of pair, in alternating runs. A writer process pushes the flood into the pty's master side as
// fast as the reader takes it (a process of its own, as a device or another program would be:
// a writer thread in the window's process shares its address space, and the window's freeing of
// large buffers then stalls the writer, which cat, a process of its own, never sees); the rate is
// the flood's size over the time until the reader has all of it: for the window, until it has
// counted every byte (at its tick, or once a flood that filled its read-ahead pauses); for both
// alike, until the pty's queue towards the reader is empty ("drained"). During a window's run
// another thread types a key into the window every 50 ms (a posted key event, as the desktop
// delivers it) and times how long until its byte comes out of the pty: the longest of these is
// the key's answer time. Bytes lost: flood bytes the window did not count as received.
//
// Modes: plain (default display), direct (direct display), hex; loopback and loopdirect (plain and
// direct display with "LoopbackRXData": the flood comes back and the flooder reads it back, as
// it reads the keys). --memory floods 100 MB with direct display and a 10 KB receive limit and
// reports the resident size before and after. The processor time is the reader's: the window's
// thread until it has counted every byte, and cat's.
//
// Mode ansi floods coloured log lines (ANSI colour codes every few words, numbered through the
// flood) into the plain view with "HandleANSIFormatting"; every other mode floods plain text.
//
// Options: --runs N (5), --mb N (20), --modes plain,direct,hex (loopback, loopdirect, ansi),
// --set "Key = Value;..." (more lines of the window's settings file, as "RXBufferSize = 1000000"),
// --memory
#include "BenchSupport.h"

#include <QApplication>
#include <QInputDevice>
#include <QKeyEvent>

#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "terminal/HexView.h"
#include "terminal/window/WindowConnection.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Writes size bytes of text into fd as fast as it is taken, from a child process; reads fd back
// meanwhile and notes when each typed key's byte ('\x01') arrives.
class Flooder
{
public:
    Flooder(int fd, qint64 size, QByteArray text = Bench::textPayload(64 * 1024))
        : mFd(fd)
        , mSize(size)
        , mText(std::move(text))
    {
        // The child only writes and leaves: no allocation, no toolkit call after the fork.
        mWriter = ::fork();
        if (mWriter == 0)
            writeAll();
        // The writer's end wakes the watching thread at once: a late look at it would add to the
        // measured time.
        if (mWriter > 0)
            mWriterFd = int(::syscall(SYS_pidfd_open, mWriter, 0));
        mThread = std::thread([this] { run(); });
    }
    ~Flooder()
    {
        mStop = true;
        mThread.join();
        if (mWriter > 0 && !mDone) {
            ::kill(mWriter, SIGKILL);
            reap(0);
        }
        if (mWriterFd >= 0)
            ::close(mWriterFd);
    }
    bool done() const { return mDone; }
    // Whether every byte written has left the pty towards its reader, and when that was first
    // seen.
    bool drained() const { return mDrained; }
    Clock::time_point drainedAt() const { return mDrainedAt; }
    // Processor seconds the writer used, once it has ended.
    double writerCpuSeconds() const { return mWriterCpu; }
    // Called when a key is typed: its byte's arrival is awaited.
    void typed(Clock::time_point at)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mTyped.push_back(at);
    }
    double longestAnswerMs()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        double longest = mLongestMs;
        for (const Clock::time_point &t : mTyped) // never answered
            longest = std::max(longest,
                               std::chrono::duration<double, std::milli>(Clock::now() - t).count());
        return longest;
    }
    int answered() const { return mAnswered; }

private:
    [[noreturn]] void writeAll()
    {
        const char *text = mText.constData();
        const qint64 length = mText.size();
        qint64 sent = 0;
        while (sent < mSize) {
            pollfd p{mFd, POLLOUT, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            // At most 64 KB a write: the pty's master blocks until a write is through, and the
            // parent reads the echoed keys between writes.
            const qint64 n =
                ::write(mFd, text + sent % length,
                        size_t(std::min<qint64>({length - sent % length, mSize - sent, 65536})));
            if (n > 0)
                sent += n;
        }
        ::_exit(0);
    }
    void reap(int options)
    {
        int status = 0;
        rusage usage{};
        if (::wait4(mWriter, &status, options, &usage) != mWriter)
            return;
        mWriterCpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        mDone = true;
    }
    void run()
    {
        while (!mStop) {
            pollfd fds[2] = {{mFd, POLLIN, 0}, {mDone ? -1 : mWriterFd, POLLIN, 0}};
            const pollfd &p = fds[0];
            // Between the last write and the drain, look often.
            const bool draining = mDone && !mDrained;
            ::poll(fds, 2, draining ? 0 : 5);
            if (draining)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            if (p.revents & POLLIN)
                readBack();
            if (!mDone && mWriter > 0)
                reap(WNOHANG);
            int queued = 1;
            if (mDone && !mDrained && ioctl(mFd, TIOCOUTQ, &queued) == 0 && queued == 0) {
                mDrainedAt = Clock::now();
                mDrained = true;
            }
        }
    }
    void readBack()
    {
        // A loop-back returns the whole flood: read it as fast as it comes (a pty hands over a
        // few kilobytes a read).
        for (int i = 0; i < 64; ++i) {
            readOnce();
            pollfd p{mFd, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))
                break;
        }
    }
    void readOnce()
    {
        char buffer[4096];
        const ssize_t n = ::read(mFd, buffer, sizeof buffer);
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\x01')
                continue;
            std::lock_guard<std::mutex> lock(mMutex);
            if (mTyped.empty())
                continue;
            mLongestMs = std::max(
                mLongestMs,
                std::chrono::duration<double, std::milli>(Clock::now() - mTyped.front()).count());
            mTyped.erase(mTyped.begin());
            ++mAnswered;
        }
    }

    int mFd;
    qint64 mSize;
    QByteArray mText;
    pid_t mWriter = -1;
    int mWriterFd = -1;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mDone{false};
    std::atomic<bool> mDrained{false};
    Clock::time_point mDrainedAt;
    double mWriterCpu = 0;
    std::atomic<int> mAnswered{0};
    std::mutex mMutex;
    std::vector<Clock::time_point> mTyped;
    double mLongestMs = 0;
    std::thread mThread;
};

struct Run
{
    // Until the window has counted every byte (at its next tick); for cat, until drained.
    double mbps = 0;
    // Until the pty's queue towards the reader was empty, measured alike for both.
    double drainedMbps = 0;
    qint64 lost = 0;
    double keyMs = 0;
    int keys = 0;
    // Processor seconds of the reader: the window's thread until it counted every byte; cat's.
    double cpu = 0;
};

double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Log lines with colour changes every few words, as a coloured log or a compiler's output.
QByteArray ansiPayload(qint64 size)
{
    static const char *const colours[] = {"\x1b[32m", "\x1b[1;31m", "\x1b[33m", "\x1b[36m",
                                          "\x1b[38;5;208m"};
    QByteArray data;
    data.reserve(size + 128);
    for (int line = 0; data.size() < size; ++line) {
        data += colours[line % 5];
        data += "[" + QByteArray::number(line) + "]\x1b[0m value ";
        data += colours[(line + 2) % 5];
        data += QByteArray::number(line * 7919 % 100000) + "\x1b[0m";
        data += " of the reading, in range and steady enough\r\n";
    }
    data.truncate(size);
    return data;
}

// Plain text repeats a 64 KB block; coloured lines are numbered through the whole flood, so
// that no redraw finds the text it shows again further on (as a log's lines never repeat).
QByteArray payloadFor(const QString &mode, qint64 size)
{
    if (mode != QLatin1String("ansi"))
        return Bench::textPayload(64 * 1024);
    return ansiPayload(size);
}

Run viaCat(qint64 size, const QByteArray &payload)
{
    Bench::Pty pty;
    Run r;
    const int slave = ::open(pty.path.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY);
    const double cpu0 = childrenCpuSeconds();
    auto cat = std::make_unique<Bench::Child>(std::vector<std::string>{"cat"}, slave, -1);
    ::close(slave);
    const auto t0 = Clock::now();
    Clock::time_point drainedAt;
    double writerCpu = 0;
    {
        Flooder flood(pty.master, size, payload);
        while (!flood.drained())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        drainedAt = flood.drainedAt();
        writerCpu = flood.writerCpuSeconds();
    }
    cat.reset();
    // The writer is a child too: its share is not cat's.
    r.cpu = childrenCpuSeconds() - cpu0 - writerCpu;
    r.mbps = size / std::chrono::duration<double>(drainedAt - t0).count() / 1e6;
    r.drainedMbps = r.mbps;
    return r;
}

QStringList settingsFor(const QString &port, const QString &mode)
{
    QStringList lines{QStringLiteral("Port = ") + port};
    if (mode == QLatin1String("hex"))
        lines << QStringLiteral("ViewerMode = Hex");
    if (mode == QLatin1String("direct") || mode == QLatin1String("memory"))
        lines << QStringLiteral("DirectRXtoTextDisplay = True");
    if (mode == QLatin1String("memory"))
        lines << QStringLiteral("RXBufferSize = 10000");
    if (mode.startsWith(QLatin1String("loop")))
        lines << QStringLiteral("LoopbackRXData = True");
    if (mode == QLatin1String("loopdirect"))
        lines << QStringLiteral("DirectRXtoTextDisplay = True");
    if (mode == QLatin1String("ansi"))
        lines << QStringLiteral("HandleANSIFormatting = True");
    lines << Bench::option(QStringLiteral("set")).split(u';', Qt::SkipEmptyParts);
    return lines;
}

Run viaWindow(qint64 size, const QString &mode, qint64 *residentBefore = nullptr,
              qint64 *residentAfter = nullptr)
{
    Bench::AppSetup setup;
    Bench::Pty pty;
    setup.listPorts({pty.path});
    winTerm *w = setup.openSettings(QStringLiteral("flood"), settingsFor(pty.path, mode));
    Run r;
    r.lost = size;
    if (!w)
        return r;
    w->show();
    w->connection().DoConnect();
    if (!w->core().link().PortOpen) {
        Bench::AppSetup::closeWindow(w);
        return r;
    }
    QWidget *keyTarget = w->core().settings().view.ViewerMode == 1
                             ? static_cast<QWidget *>(w->listData())
                             : static_cast<QWidget *>(w->txtDataWrap());
    Bench::idle(300);
    if (residentBefore)
        *residentBefore = Bench::residentBytes();
    const QByteArray payload = payloadFor(mode, size);
    const quint64 rx0 = w->core().counters().ByteCountRX;
    const double cpu0 = Bench::threadCpuSeconds();
    const auto t0 = Clock::now();
    double elapsed = 0;
    {
        Flooder flood(pty.master, size, payload);
        std::atomic<bool> typing{true};
        const QInputDevice *keyboard = QInputDevice::primaryKeyboard(); // made here, not there
        std::thread typist([&] {
            while (typing) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                flood.typed(Clock::now());
                QCoreApplication::postEvent(
                    keyTarget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, 0, 0,
                                             0, QString(QChar(1)), false, 1, keyboard));
            }
        });
        Bench::runUntil([&] { return w->core().counters().ByteCountRX - rx0 >= quint64(size); },
                        600000, 20);
        const auto counted = Clock::now();
        elapsed = secondsSince(t0);
        r.cpu = Bench::threadCpuSeconds() - cpu0;
        // Every byte counted means the pty was drained by then, though the watching thread may
        // see it a moment later.
        Bench::runUntil([&] { return flood.drained(); }, 2000);
        if (flood.drained())
            r.drainedMbps =
                size /
                std::chrono::duration<double>(std::min(flood.drainedAt(), counted) - t0).count() /
                1e6;
        typing = false;
        typist.join();
        Bench::idle(200);
        r.keyMs = flood.longestAnswerMs();
        r.keys = flood.answered();
    }
    r.mbps = size / elapsed / 1e6;
    r.lost = size - qint64(w->core().counters().ByteCountRX - rx0);
    if (residentAfter) {
        Bench::idle(1000);
        *residentAfter = Bench::residentBytes();
    }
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
    const qint64 size = Bench::numberOption(QStringLiteral("mb"), 20) << 20;
    const QStringList modes =
        Bench::option(QStringLiteral("modes"), QStringLiteral("plain,direct,hex")).split(u',');
    const bool memory = Bench::flagOption(QStringLiteral("memory"));
    if (memory) {
        qint64 before = 0, after = 0;
        const Run r = viaWindow(100 << 20, QStringLiteral("memory"), &before, &after);
        std::printf("100 MB flood, direct display, 10 KB limit: resident %.1f MB before, %.1f MB "
                    "after (+%.1f MB), %.1f MB/s, lost %lld\n",
                    before / 1e6, after / 1e6, (after - before) / 1e6, r.mbps, r.lost);
        return r.lost == 0 ? 0 : 1;
    }
    bool ok = true;
    for (const QString &mode : modes) {
        std::vector<double> window, reference, ratios, drainedRatios, keys, windowCpu, catCpu;
        qint64 lost = 0;
        for (int i = 0; i < runs; ++i) {
            const Run a = viaWindow(size, mode);
            const Run b = viaCat(size, payloadFor(mode, size));
            window.push_back(a.mbps);
            reference.push_back(b.mbps);
            ratios.push_back(a.mbps / b.mbps);
            drainedRatios.push_back(a.drainedMbps / b.drainedMbps);
            keys.push_back(a.keyMs);
            windowCpu.push_back(a.cpu);
            catCpu.push_back(b.cpu);
            lost += a.lost;
            std::printf("%s run %d: window %.1f MB/s counted, %.1f MB/s drained (lost %lld, key "
                        "answered within %.0f ms, %d keys, cpu %.3f s), cat %.1f MB/s (cpu %.3f "
                        "s)\n",
                        qPrintable(mode), i + 1, a.mbps, a.drainedMbps, a.lost, a.keyMs, a.keys,
                        a.cpu, b.mbps, b.cpu);
            std::fflush(stdout);
        }
        std::printf("%s, %lld MB, medians (ranges) of %d runs: window %s MB/s, cat %s MB/s, "
                    "ratio %s (drained alike: %s), bytes lost %lld, longest key answer %s ms "
                    "(worst %.0f ms); cpu window %s s, cat %s s\n",
                    qPrintable(mode), size >> 20, runs, Bench::spread(window, 1).c_str(),
                    Bench::spread(reference, 1).c_str(), Bench::spread(ratios).c_str(),
                    Bench::spread(drainedRatios).c_str(), lost, Bench::spread(keys, 0).c_str(),
                    *std::max_element(keys.begin(), keys.end()),
                    Bench::spread(windowCpu, 3).c_str(), Bench::spread(catCpu, 3).c_str());
        ok = ok && lost == 0;
    }
    return ok ? 0 : 1;
}
