// The window's send path over a pseudo-terminal: an unpaced 10 MB send against cat of the same
// file into the same kind of pty, and the gap jitter of a 3 ms character delay.
#include "app/App.h"
#include "automation/TerminalStore.h"
#include "connection/DataConnection.h"
#include "terminal/transmit/TransmitThread.h"
#include "terminal/transmit/TxSender.h"
#include "terminal/winTerm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
    window->BaudRate = rate;
    window->tPort()->setConnectionType(DataConnection::Serial);
    window->tPort()->setDevice(device);
    window->tPort()->setBaud(4000000);
    window->PortOpen = window->tPort()->Connect();
    return window;
}

void closeWindow(winTerm *window)
{
    window->PreventWindowClosure = false;
    window->tPort()->Close();
    window->PortOpen = false;
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double sendThroughWindow(const QByteArray &data, int packetSize)
{
    Peer peer;
    // A line time of almost nothing: the drain sleep of a paced serial line drops out and the
    // figure is the send path's own cost.
    winTerm *window = openWindow(peer.path, 2000000000);
    window->txSender()->settings.TXPacketSize = packetSize;
    peer.start(data.size());
    const qint64 t0 = peer.clock.nsecsElapsed();
    window->Send(data, true, true, true);
    while (peer.received < data.size() && peer.clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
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

void BM_SendVsCat(benchmark::State &state)
{
    const QByteArray data = payload();
    QTemporaryFile file;
    file.open();
    file.write(data);
    file.flush();
    std::vector<double> ratios;
    double catRate = 0, sendRate = 0;
    for (auto _ : state) {
        const double c = catIntoPty(file.fileName(), data.size());
        const double s = sendThroughWindow(data, int(state.range(0)));
        catRate += c;
        sendRate += s;
        ratios.push_back(s / c);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["cat_MBps"] = catRate / ratios.size() / 1e6;
    state.counters["send_MBps"] = sendRate / ratios.size() / 1e6;
    state.counters["median_ratio"] = ratios[ratios.size() / 2];
}

void BM_CharDelayJitter(benchmark::State &state)
{
    std::vector<double> gaps;
    for (auto _ : state) {
        Peer peer;
        winTerm *window = openWindow(peer.path);
        TxSendSettings &settings = window->txSender()->settings;
        settings.pacing.charDelayEnabled = true;
        settings.pacing.charDelay = 3000;
        const QByteArray data(300, 'x');
        peer.start(data.size());
        window->Send(data, true, true, true);
        while (peer.received < data.size() && peer.clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        peer.reader.join();
        for (size_t i = 1; i < peer.readTimesNs.size(); ++i)
            gaps.push_back((peer.readTimesNs[i] - peer.readTimesNs[i - 1]) / 1e6);
        closeWindow(window);
    }
    std::sort(gaps.begin(), gaps.end());
    state.counters["gap_median_ms"] = gaps[gaps.size() / 2];
    state.counters["gap_p99_ms"] = gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)];
    state.counters["gap_min_ms"] = gaps.front();
}

} // namespace

BENCHMARK(BM_SendVsCat)
    ->Arg(256)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_CharDelayJitter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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
