// Capture and find at a user's default settings: the window's capture of 10 MB in raw, hex and
// plain-text format against a plain buffered file write of the same data, a peer that never
// sends the termination string, and a search that misses over a 10 MB hex view.
#include "BenchMain.h"
#include "app/App.h"
#include "capture/CaptureWriter.h"
#include "capture/FindState.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "core/TerminalSettings.h"
#include "stores/TerminalStore.h"
#include "terminal/HexView.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr qsizetype Total = 10 * 1024 * 1024;
constexpr qsizetype Block = 4096;

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Text-like bytes: printable lines with CR LF, so every format has something to do.
const QByteArray &sample()
{
    static const QByteArray data = [] {
        QByteArray out;
        out.reserve(Total);
        QRandomGenerator generator(7);
        while (out.size() < Total) {
            for (int i = 0; i < 70; ++i)
                out += char(' ' + generator.bounded(95));
            out += "\r\n";
        }
        out.truncate(Total);
        return out;
    }();
    return data;
}

// The sample as the receive path hands it over: blocks of 4 KB.
const QList<QByteArray> &blocks()
{
    static const QList<QByteArray> list = [] {
        QList<QByteArray> out;
        for (qsizetype at = 0; at < sample().size(); at += Block)
            out.append(sample().mid(at, Block));
        return out;
    }();
    return list;
}

void BM_BufferedFileWrite(benchmark::State &state)
{
    for (auto _ : state) {
        QFile file(folder().filePath("reference.bin"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const QByteArray &block : blocks())
            file.write(block);
        file.close();
    }
    state.SetBytesProcessed(state.iterations() * sample().size());
}
BENCHMARK(BM_BufferedFileWrite)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

winTerm *captureWindow(int format)
{
    static winTerm *w = nullptr;
    if (!w) {
        w = new winTerm;
        w->ConnectionTimer()->stop();
    }
    w->settings().setSettingValue(SettingId::CaptureFormat, qint64(format));
    return w;
}

// The received-data path's call for each block, into a file that stays open (the default).
void BM_CaptureWindow(benchmark::State &state)
{
    winTerm *w = captureWindow(int(state.range(0)));
    for (auto _ : state) {
        w->capture().StartCapture(folder().filePath("capture.txt"), false);
        for (const QByteArray &block : blocks())
            w->capture().Capture(block, QString(), false);
        w->capture().StopCapture();
    }
    state.SetBytesProcessed(state.iterations() * sample().size());
}
BENCHMARK(BM_CaptureWindow)
    ->ArgName("format")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

// A peer that never sends the termination string: 20 MB in 4 KB blocks. The last megabyte
// must take no longer than the first, and what is held stays bounded.
void BM_CaptureUnterminated(benchmark::State &state)
{
    const QByteArray block(Block, 'x');
    constexpr int megabytes = 20;
    for (auto _ : state) {
        CaptureWriter writer;
        CaptureSettings o = TerminalSettings().capture;
        o.CaptureWaitForTerminationString = true;
        QList<double> perMegabyte;
        qsizetype held = 0;
        QElapsedTimer clock;
        for (int mb = 0; mb < megabytes; ++mb) {
            clock.start();
            for (int i = 0; i < 256; ++i) {
                benchmark::DoNotOptimize(writer.write(block, QString(), false, o));
                held = qMax(held, writer.CaptureRemainder.size());
            }
            perMegabyte.append(clock.nsecsElapsed() / 1e6);
        }
        state.counters["first_MB_ms"] = perMegabyte.first();
        state.counters["last_MB_ms"] = perMegabyte.last();
        std::sort(perMegabyte.begin(), perMegabyte.end());
        state.counters["median_MB_ms"] = perMegabyte.at(megabytes / 2);
        state.counters["held_max_KB"] = double(held) / 1024;
    }
    state.SetBytesProcessed(state.iterations() * megabytes * 256 * Block);
}
BENCHMARK(BM_CaptureUnterminated)->Unit(benchmark::kMillisecond)->Iterations(3);

// A search that finds nothing in a 10 MB hex view, in hex digits and in the text column.
void BM_FindHexMiss(benchmark::State &state)
{
    static winTerm *w = nullptr;
    if (!w) {
        w = new winTerm;
        w->ConnectionTimer()->stop();
        w->resize(900, 600);
        w->core().settings().view.ViewerMode = 1;
        w->listData()->setData(sample());
    }
    w->findState().setSearchFormat(int(state.range(0)));
    w->findState().setSearchString(state.range(0) == 1 ? QStringLiteral("01 02 03 04")
                                                       : QStringLiteral("~~~~~~~~"));
    for (auto _ : state) {
        w->findState().setFindPos(0);
        w->DoFind();
    }
}
BENCHMARK(BM_FindHexMiss)->ArgName("hexdigits")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return Bench::runInApplication(argc, argv);
}
