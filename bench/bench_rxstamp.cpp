// Receive with time stamps that wait for a termination string the peer never sends: 50 MB in
// 4 KB blocks through a window's receive path at the default settings. The last megabyte must
// take no longer than the first, and memory must stay flat. Reference in the same run: the same
// data with time stamps off.
#include "BenchMain.h"
#include "app/App.h"
#include "core/TerminalCore.h"
#include "stores/TerminalStore.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

constexpr qsizetype blockSize = 4096;
constexpr qsizetype total = 50 * 1024 * 1024;
constexpr qsizetype megabyte = 1024 * 1024;

// Resident memory now, in megabytes.
double residentMB()
{
    long pages = 0;
    long resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / double(megabyte);
}

// Text with line feeds but never the CR LF the stamps wait for.
QByteArray block()
{
    QByteArray out;
    for (int i = 0; out.size() < blockSize; ++i)
        out += "sensor " + QByteArray::number(i) + " value " + QByteArray::number(i * 7) + "\n";
    out.truncate(blockSize);
    return out;
}

void receive50MB(benchmark::State &state, bool stamps)
{
    for (auto _ : state) {
        auto *w = new winTerm;
        w->ConnectionTimer()->stop();
        w->core().link().PortOpen = true;
        w->core().settings().stamps.RXDataTimeStamp = stamps;
        w->ApplySettings(QStringLiteral("RXDataTimeStampWaitForTerminationString = true\n"
                                        "RXDataTimeStampTerminationString = 0D 0A"));
        w->core().settings().stamps.RXDataTimeStamp = stamps;
        const QByteArray data = block();
        const double before = residentMB();
        QElapsedTimer clock;
        double firstMs = 0;
        double lastMs = 0;
        for (qsizetype at = 0; at < total; at += blockSize) {
            if (at % megabyte == 0)
                clock.start();
            w->receive().Receive(data);
            if ((at + blockSize) % megabyte == 0) {
                const double ms = double(clock.nsecsElapsed()) / 1e6;
                if (at < megabyte)
                    firstMs = ms;
                lastMs = ms;
            }
        }
        state.counters["first_MB_ms"] = firstMs;
        state.counters["last_MB_ms"] = lastMs;
        state.counters["last_over_first"] = lastMs / firstMs;
        state.counters["memory_growth_MB"] = residentMB() - before;
        delete w;
    }
    state.SetBytesProcessed(state.iterations() * total);
}

void BM_ReceiveStampsAwaitingTerminator(benchmark::State &state)
{
    receive50MB(state, true);
}
BENCHMARK(BM_ReceiveStampsAwaitingTerminator)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ReceiveWithoutStamps(benchmark::State &state)
{
    receive50MB(state, false);
}
BENCHMARK(BM_ReceiveWithoutStamps)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return Bench::runInApplication(argc, argv);
}
