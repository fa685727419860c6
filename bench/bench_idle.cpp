// CPU time of the program idling with terminal windows connected to the null device: each window
// ticks every 100 ms and watches its device every 200 ms, the application watches every second.
// Reported as the share of one core over a 10 s idle stretch.
#include "app/App.h"
#include "core/TerminalCore.h"
#include "stores/TerminalStore.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <time.h>

namespace {

void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

void BM_IdleNullWindows(benchmark::State &state)
{
    const int windows = int(state.range(0));
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("BRENVALE_TEST_DIALOGS", home.filePath("dialogs.log").toUtf8());
    App app;
    app.mTerminalStore = std::make_unique<TerminalStore>();
    app.Pref_AutoRefreshSerialPorts = true;
    QTimer monitor;
    QObject::connect(&monitor, &QTimer::timeout, &app, &App::DeviceMonitorAction);
    monitor.start(1000);
    QList<winTerm *> opened;
    for (int i = 0; i < windows; ++i) {
        auto *window = new winTerm;
        window->core().settings().connection.PortName = QStringLiteral("NULL");
        window->show(); // shown windows repaint what the tick changes, as on a desktop
        window->connection().DoConnect();
        opened.append(window);
    }
    idle(500); // settle after opening
    double share = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        idle(10'000);
        share = (processCpuSeconds() - before) / 10.0;
        state.SetIterationTime(10.0);
    }
    state.counters["cpu_percent_of_one_core"] = share * 100.0;
    app.SuppressDialogs = true;
    for (winTerm *window : opened)
        window->Close();
    idle(10);
}

} // namespace

BENCHMARK(BM_IdleNullWindows)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
