// Reading a flooded pseudo-terminal through DataConnection, against plain read() on the same kind
// of pty in the same run. Every byte is checked; "lost" counts bytes missing or wrong.
#include "connection/DataConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// 8 MiB, 8388608 bytes, sent in each run; both readers stop once they have received this many.
constexpr qint64 FloodBytes = 8 << 20;

// The byte expected at stream position i. 251 is prime, so the cycle never lines up with
// power-of-two buffer sizes, and the XOR with the MiB index changes the cycle every MiB, so a
// dropped or repeated block shows up as wrong bytes. For i = 1048576, i % 251 is 149 and i >> 20
// is 1, giving 148.
char patternAt(qint64 i)
{
    return char((i % 251) ^ (i >> 20));
}

// Checks bytes against the pattern from offset on; returns how many were wrong.
qint64 countWrong(const char *data, qint64 size, qint64 offset)
{
    // offset must be the count of bytes received before this block; after a gap in the stream,
    // later bytes are compared at shifted positions and mostly count as wrong too.
    qint64 wrong = 0;
    for (qint64 i = 0; i < size; ++i)
        wrong += data[i] != patternAt(offset + i);
    return wrong;
}

// The pattern holds control bytes and newlines; without raw mode the terminal layer would echo,
// translate or act on them, and hold input back until a line ends.
void makeRaw(int fd)
{
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
}

// Owns both ends of the pty and the writer thread, so it must outlive whatever reads from the
// slave.
struct Flood
{
    int master = -1;
    int slave = -1;
    QString path;
    std::thread writer;

    Flood()
    {
        char name[256] = {};
        openpty(&master, &slave, name, nullptr, nullptr);
        makeRaw(master);
        makeRaw(slave);
        path = QString::fromLocal8Bit(name);
    }
    void start()
    {
        // The pattern is made before the clock starts: the writer only writes.
        static const QByteArray flood = [] {
            // Built once, on the first call, and shared by all later runs; every byte is set
            // below, so it needs no initial fill.
            QByteArray bytes(FloodBytes, Qt::Uninitialized);
            for (qint64 i = 0; i < FloodBytes; ++i)
                bytes[i] = patternAt(i);
            return bytes;
        }();
        writer = std::thread([fd = master] {
            for (qint64 sent = 0; sent < FloodBytes;) {
                const ssize_t w = ::write(fd, flood.constData() + sent,
                                          size_t(qMin<qint64>(64 * 1024, FloodBytes - sent)));
                if (w <= 0)
                    return;
                // A write may take fewer bytes than offered, so the position advances by what was
                // accepted.
                sent += w;
            }
        });
    }
    ~Flood()
    {
        // The thread is joinable only if start() ran, which a failed Connect() skips; it is joined
        // before its descriptor is closed.
        if (writer.joinable())
            writer.join();
        ::close(slave);
        ::close(master);
    }
};

struct Result
{
    qint64 received = 0;
    qint64 wrong = 0;
    double seconds = 0;
};

Result readPlain()
{
    Flood flood;
    fcntl(flood.slave, F_SETFL, fcntl(flood.slave, F_GETFL) | O_NONBLOCK);
    Result r;
    QElapsedTimer clock;
    clock.start();
    flood.start();
    char buffer[64 * 1024];
    while (r.received < FloodBytes) {
        // Five seconds without data end the run, and the bytes still missing are then counted as
        // lost.
        pollfd p{flood.slave, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            break;
        const ssize_t n = ::read(flood.slave, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        // Checked before received grows, because the old total is this block's offset in the
        // pattern.
        r.wrong += countWrong(buffer, n, r.received);
        r.received += n;
    }
    r.seconds = clock.nsecsElapsed() / 1e9;
    return r;
}

Result readThroughConnection()
{
    Flood flood;
    DataConnection connection;
    connection.setDevice(flood.path);
    // A pty does not pace data by its baud rate, so this does not cap the measured speed.
    connection.setBaudRate(115200);
    Result r;
    if (!connection.Connect())
        return r;
    QEventLoop loop;
    QObject::connect(&connection, &DataConnection::DataReceived, [&] {
        const QByteArray data = connection.ReadAll();
        r.wrong += countWrong(data.constData(), data.size(), r.received);
        r.received += data.size();
        if (r.received >= FloodBytes)
            loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    flood.start();
    // Ends the wait after 60 s if bytes go missing; with the loop as context, the timer cannot
    // fire once the loop is destroyed.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    r.seconds = clock.nsecsElapsed() / 1e9;
    return r;
}

void report(benchmark::State &state, const Result &total, int runs)
{
    state.SetBytesProcessed(total.received);
    state.counters["MBps"] = total.received / total.seconds / 1e6;
    // Missing plus wrong bytes over all runs: 10 missing and 3 wrong give 13.
    state.counters["lost"] = double(runs * FloodBytes - total.received + total.wrong);
}

void BM_PlainRead(benchmark::State &state)
{
    Result total;
    int runs = 0;
    for (auto _ : state) {
        const Result r = readPlain();
        total.received += r.received;
        total.wrong += r.wrong;
        total.seconds += r.seconds;
        ++runs;
    }
    report(state, total, runs);
}

void BM_DataConnectionRead(benchmark::State &state)
{
    Result total;
    int runs = 0;
    for (auto _ : state) {
        const Result r = readThroughConnection();
        total.received += r.received;
        total.wrong += r.wrong;
        total.seconds += r.seconds;
        ++runs;
    }
    report(state, total, runs);
}

// Both ways alternately in each iteration, so drift of a busy machine hits both alike; the
// ratio reported is the median of the iterations' ratios.
void BM_DataConnectionVsPlain(benchmark::State &state)
{
    Result plain;
    Result through;
    std::vector<double> ratios;
    for (auto _ : state) {
        const Result p = readPlain();
        const Result c = readThroughConnection();
        plain.received += p.received;
        plain.wrong += p.wrong;
        plain.seconds += p.seconds;
        through.received += c.received;
        through.wrong += c.wrong;
        through.seconds += c.seconds;
        // Above 1 means the connection was faster; 90 MB/s against 100 gives 0.9.
        ratios.push_back((c.received / c.seconds) / (p.received / p.seconds));
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["plain_MBps"] = plain.received / plain.seconds / 1e6;
    state.counters["connection_MBps"] = through.received / through.seconds / 1e6;
    // With the 31 iterations registered below, this is index 15, the middle of the sorted ratios.
    state.counters["median_ratio"] = ratios[ratios.size() / 2];
    state.counters["lost"] =
        double(qint64(ratios.size()) * FloodBytes - through.received + through.wrong);
}

} // namespace

// Wall time is used because the reader mostly waits for the writer thread, which the main thread's
// CPU time would not show.
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DataConnectionRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DataConnectionVsPlain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(31);

int main(int argc, char **argv)
{
    // Must exist before the event loop and timers in readThroughConnection() run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
