// The window's send path over a pseudo-terminal: an unpaced 10 MB send against cat of the same
// file into the same kind of pty, and the gap jitter of a 3 ms character or packet delay.
#include "app/App.h"
#include "connection/DataConnection.h"
#include "core/TerminalCore.h"
#include "stores/TerminalStore.h"
#include "terminal/window/TxSender.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowTransmit.h"
#include "terminal/window/winTerm.h"
#include "transmit/TransmitThread.h"
#include "transmit/TxSendSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <thread>
#include <vector>

namespace {

constexpr qint64 SendBytes = 10 << 20;

QByteArray payload()
{
    QByteArray data(SendBytes, Qt::Uninitialized);
    for (qint64 i = 0; i < SendBytes; ++i)
        data[i] = char(' ' + (i * 7 + i / 97) % 95);
    return data;
}

// A raw pty whose master is drained by a reader thread that notes when each read came.
struct Peer
{
    int master = -1;
    int slave = -1;
    QString path;
    std::thread reader;
    std::atomic<qint64> received{0};
    std::vector<qint64> readTimesNs;
    std::vector<qint64> readSizes;
    QElapsedTimer clock;

    Peer()
    {
        char name[256] = {};
        openpty(&master, &slave, name, nullptr, nullptr);
        for (int fd : {master, slave}) {
            termios t{};
            tcgetattr(fd, &t);
            cfmakeraw(&t);
            tcsetattr(fd, TCSANOW, &t);
        }
        path = QString::fromLocal8Bit(name);
        clock.start();
    }
    void start(qint64 expected)
    {
        readTimesNs.reserve(1 << 16);
        readSizes.reserve(1 << 16);
        reader = std::thread([this, expected] {
            char buffer[65536];
            while (received < expected) {
                pollfd p{master, POLLIN, 0};
                if (::poll(&p, 1, 20000) <= 0)
                    return;
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n <= 0)
                    return;
                readTimesNs.push_back(clock.nsecsElapsed());
                readSizes.push_back(n);
                received += n;
            }
        });
    }
    ~Peer()
    {
        if (reader.joinable())
            reader.join();
        ::close(slave);
        ::close(master);
    }
};

// rate is what the window computes its character time from; the pty itself ignores it.
winTerm *openWindow(const QString &device, int rate = 4000000)
{
    auto *window = new winTerm;
    window->core().settings().connection.BaudRate = rate;
    window->tPort()->setConnectionType(DataConnection::Serial);
    window->tPort()->setDevice(device);
    window->tPort()->setBaud(4000000);
    window->core().link().PortOpen = window->tPort()->Connect();
    return window;
}

// Runs the event loop as the program does, sleeping while nothing happens, until done() holds.
template<typename Done>
void runUntil(Done done, int timeoutMs)
{
    QTimer heartbeat; // wakes the loop to look at done()
    heartbeat.start(2);
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void closeWindow(winTerm *window)
{
    window->core().settings().frame.PreventWindowClosure = false;
    window->tPort()->Close();
    window->core().link().PortOpen = false;
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// CPU time of the calling thread, ms: what the send costs the program's main thread.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double sendThroughWindow(const QByteArray &data, int packetSize, int rate, double *cpuMs)
{
    Peer peer;
    winTerm *window = openWindow(peer.path, rate);
    window->transmit().txSender()->settings.TXPacketSize = packetSize;
    peer.start(data.size());
    const qint64 t0 = peer.clock.nsecsElapsed();
    const double cpu0 = threadCpuMs();
    window->transmit().Send(data, true, true, true);
    runUntil([&] { return peer.received >= data.size(); }, 120000);
    *cpuMs = threadCpuMs() - cpu0;
    peer.reader.join();
    const double seconds = (peer.readTimesNs.back() - t0) / 1e9;
    closeWindow(window);
    return peer.received / seconds;
}

double catIntoPty(const QString &file, qint64 size)
{
    Peer peer;
    peer.start(size);
    const qint64 t0 = peer.clock.nsecsElapsed();
    QProcess cat;
    cat.setStandardOutputFile(peer.path, QIODevice::Append);
    cat.start(QStringLiteral("cat"), {file});
    cat.waitForFinished(120000);
    peer.reader.join();
    return peer.received / ((peer.readTimesNs.back() - t0) / 1e9);
}

// Args: the packet size; 1 to switch the window's port enumeration off (see BM_DelayJitter);
// the rate the window computes its line time from: the window's default 115200, or a line
// time of almost nothing (2 Gbaud), where the figure is the send path's own cost.
void BM_SendVsCat(benchmark::State &state)
{
    App::instance()->Pref_SkipPortEnumeration = state.range(1) == 1;
    const QByteArray data = payload();
    QTemporaryFile file;
    file.open();
    file.write(data);
    file.flush();
    std::vector<double> ratios;
    double catRate = 0, sendRate = 0, cpuMs = 0;
    for (auto _ : state) {
        const double c = catIntoPty(file.fileName(), data.size());
        double cpu = 0;
        const double s = sendThroughWindow(data, int(state.range(0)), int(state.range(2)), &cpu);
        cpuMs += cpu;
        catRate += c;
        sendRate += s;
        ratios.push_back(s / c);
    }
    App::instance()->Pref_SkipPortEnumeration = false;
    std::sort(ratios.begin(), ratios.end());
    state.counters["cat_MBps"] = catRate / ratios.size() / 1e6;
    state.counters["send_MBps"] = sendRate / ratios.size() / 1e6;
    state.counters["median_ratio"] = ratios[ratios.size() / 2];
    state.counters["send_cpu_ms"] = cpuMs / ratios.size(); // main thread, per 10 MB
}

// First arg 0: a 3 ms character delay; 1: a 3 ms packet delay after packets of 16 bytes.
// Second arg 1: the window's port enumeration switched off, which on a pty otherwise runs on
// every tick (its line queries fail) and holds the main loop up while it runs.
void BM_DelayJitter(benchmark::State &state)
{
    const bool packets = state.range(0) == 1;
    App::instance()->Pref_SkipPortEnumeration = state.range(1) == 1;
    constexpr qint64 DelayUs = 3000;
    constexpr int Chunks = 300;
    std::vector<double> gaps;
    std::vector<double> spanErrors;
    for (auto _ : state) {
        Peer peer;
        winTerm *window = openWindow(peer.path);
        TxSendSettings &settings = window->transmit().txSender()->settings;
        if (packets) {
            settings.TXPacketSize = 16;
            settings.pacing.packetDelayEnabled = true;
            settings.pacing.packetDelay = DelayUs;
        } else {
            settings.pacing.charDelayEnabled = true;
            settings.pacing.charDelay = DelayUs;
        }
        const QByteArray data(packets ? Chunks * 16 : Chunks, 'x');
        peer.start(data.size());
        window->transmit().Send(data, true, true, true);
        runUntil([&] { return peer.received >= data.size(); }, 30000);
        peer.reader.join();
        for (size_t i = 1; i < peer.readTimesNs.size(); ++i)
            gaps.push_back((peer.readTimesNs[i] - peer.readTimesNs[i - 1]) / 1e6);
        // The whole run against its ideal length: errors that add up show here.
        const double span = (peer.readTimesNs.back() - peer.readTimesNs.front()) / 1e6;
        const double ideal = (Chunks - 1) *
                             (DelayUs + window->connection().SymbolTime() * (packets ? 16 : 1)) /
                             1000.0;
        spanErrors.push_back((span - ideal) / ideal * 100.0);
        closeWindow(window);
    }
    App::instance()->Pref_SkipPortEnumeration = false;
    std::sort(gaps.begin(), gaps.end());
    std::sort(spanErrors.begin(), spanErrors.end());
    state.counters["gap_median_ms"] = gaps[gaps.size() / 2];
    state.counters["gap_p99_ms"] = gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)];
    state.counters["gap_min_ms"] = gaps.front();
    state.counters["span_error_pct"] = spanErrors[spanErrors.size() / 2];
}

} // namespace

BENCHMARK(BM_SendVsCat)
    ->Args({256, 0, 115200})
    ->Args({256, 1, 115200})
    ->Args({256, 0, 2000000000})
    ->Args({4096, 0, 2000000000})
    ->Args({256, 1, 2000000000})
    ->Args({4096, 1, 2000000000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(9);
BENCHMARK(BM_DelayJitter)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    App app;
    app.mTerminalStore = std::make_unique<TerminalStore>();
    app.SuppressDialogs = true;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
