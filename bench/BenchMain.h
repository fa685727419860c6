#pragma once

// The main of the benchmark programs that run inside the application: offscreen, with a fresh
// configuration folder and the window registry, as the program's start sets them up.
#include "app/App.h"
#include "stores/TerminalStore.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace Bench {

// Runs this program's benchmarks; more sets up what a program needs beyond the common start.
inline int runInApplication(int argc, char **argv, const std::function<void(App &)> &more = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication qapp(argc, argv);
    App app;
    app.mTerminalStore = std::make_unique<TerminalStore>();
    app.GenerateANSIcolors();
    if (more)
        more(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace Bench
