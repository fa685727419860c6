// Automation through the engine: draining the receive buffer in small reads (1 MB and 4 MB, to
// see that the time grows with the data and not with its square), against reading the ring
// itself; and many settings set in one pass, against one toolbar rebuild.
#include "BenchMain.h"
#include "app/App.h"
#include "automation/ScriptEngine.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "stores/TerminalStore.h"
#include "terminal/window/WindowToolbar.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

winTerm *windowHolding(qsizetype size)
{
    auto *w = new winTerm;
    w->ConnectionTimer()->stop();
    w->resize(900, 700);
    w->show();
    w->core().setRXBuffer(std::make_shared<CircularStringBuffer>(size));
    QCoreApplication::processEvents(); // the window's first layout and paint, outside the timing
    return w;
}

// Read(id, 64) through the engine until the buffer is empty, then the one redraw it asked for.
void BM_DrainThroughEngine(benchmark::State &state)
{
    const qsizetype size = state.range(0) * 1024 * 1024;
    const QByteArray data = pattern(size);
    winTerm *w = windowHolding(size);
    ScriptEngine &engine = *App::instance()->mScriptEngine;
    const qint64 id = App::instance()->mTerminalStore->LookupID(w);
    for (auto _ : state) {
        state.PauseTiming();
        w->core().RXBuffer()->Append(data);
        state.ResumeTiming();
        qint64 taken = 0;
        while (engine.BytesAvailable(id) > 0)
            taken += engine.Read(id, 64).size();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(taken);
    }
    state.SetBytesProcessed(state.iterations() * size);
    delete w;
}
BENCHMARK(BM_DrainThroughEngine)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: the same 64-byte reads on the ring alone.
void BM_DrainRingDirect(benchmark::State &state)
{
    const qsizetype size = state.range(0) * 1024 * 1024;
    const QByteArray data = pattern(size);
    CircularStringBuffer ring(size);
    for (auto _ : state) {
        state.PauseTiming();
        ring.Append(data);
        state.ResumeTiming();
        qint64 taken = 0;
        while (ring.DataLength() > 0)
            taken += ring.Read(64).size();
        benchmark::DoNotOptimize(taken);
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_DrainRingDirect)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);

// Fifty settings in one pass, then the event loop's turn: the toolbar is rebuilt once.
void BM_SetParameter50(benchmark::State &state)
{
    winTerm *w = windowHolding(10000);
    ScriptEngine &engine = *App::instance()->mScriptEngine;
    const qint64 id = App::instance()->mTerminalStore->LookupID(w);
    int rebuilds = 0;
    QObject::connect(w, &winTerm::handlerCalled, [&](const QString &name) {
        rebuilds += name == QLatin1String("InitializeToolbar") ? 1 : 0;
    });
    QCoreApplication::processEvents();
    rebuilds = 0;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i)
            engine.SetParameter(id, QStringLiteral("TXCharDelay"), QString::number(i));
        QCoreApplication::processEvents();
    }
    state.counters["toolbar_rebuilds_per_50"] = double(rebuilds) / double(state.iterations());
    delete w;
}
BENCHMARK(BM_SetParameter50)->Unit(benchmark::kMillisecond)->Iterations(5);

// The reference: one toolbar rebuild by itself.
void BM_ToolbarRebuildOnce(benchmark::State &state)
{
    winTerm *w = windowHolding(10000);
    for (auto _ : state)
        w->toolbar().InitializeToolbar();
    delete w;
}
BENCHMARK(BM_ToolbarRebuildOnce)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return Bench::runInApplication(
        argc, argv, [](App &app) { app.mScriptEngine = std::make_unique<ScriptEngine>(); });
}
