// The connection-options dialog on a window with 100 macros and 50 keyword rules: opening it
// (construct, fill, show) and OK (write back and apply), each against the same on a window
// without macros or rules in the same run. Target: under 50 ms each.
#include "app/App.h"
#include "core/TerminalCore.h"
#include "options/WinConnOptions.h"
#include "receive/KeywordFormatSet.h"
#include "stores/TerminalStore.h"
#include "terminal/window/WindowOptionsHost.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QColor>
#include <QPointer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A window of the program's defaults; the loaded one carries 100 macros and 50 keyword rules.
winTerm *terminal(bool loaded)
{
    auto *window = new winTerm;
    window->core().link().BaudRates = {300,   1200,  2400,  4800,   9600,
                                       19200, 38400, 57600, 115200, 230400};
    if (!loaded)
        return window;
    QStringList macros;
    // Both places marked %1 take the number, as arg() replaces every occurrence of the lowest
    // marker: i = 7 gives "AT+CMD7<CR>\tMacro 7". All 100 macros are therefore distinct.
    for (int i = 0; i < 100; ++i)
        macros << QStringLiteral("AT+CMD%1<CR>\tMacro %1").arg(i);
    window->setTxMacros(macros);
    for (int i = 0; i < 50; ++i) {
        KeywordFormatSet rule;
        rule.Text = QStringLiteral("KEYWORD%1").arg(i);
        // With i at most 49, i * 5 ends at 245, so red and blue stay within 0 to 255 and no two
        // rules share a colour. The two flags below vary independently: rule 3 has both, rule 4
        // neither.
        rule.TextColor = QColor(i * 5, 0, 255 - i * 5);
        rule.Bold = i % 2;
        rule.FormatLine = i % 3 == 0;
        window->core().settings().receive.KeywordFormats << rule;
    }
    return window;
}

void settle()
{
    // Handling one event can post others, so the queue is run three times. processEvents() returns
    // when nothing is pending, so a quiet window adds little to the measured time.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

WinConnOptions *open(winTerm *window)
{
    // The dialog gets the address of the window's own options host, so callers delete the dialog
    // before the window.
    auto *dialog = new WinConnOptions(&window->optionsHost());
    dialog->show();
    settle();
    return dialog;
}

void BM_OpenOptions(benchmark::State &state)
{
    winTerm *window = terminal(state.range(0) == 1);
    window->show();
    settle();
    for (auto _ : state) {
        WinConnOptions *dialog = open(window);
        // Destroying the dialog and handling the events that follow stay out of the figure; each
        // pass then starts with no dialog open. One window serves all 20 passes.
        state.PauseTiming();
        delete dialog;
        settle();
        state.ResumeTiming();
    }
    window->core().settings().frame.PreventWindowClosure = false;
    delete window;
}
BENCHMARK(BM_OpenOptions)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ApplyOptions(benchmark::State &state)
{
    winTerm *window = terminal(state.range(0) == 1);
    window->show();
    settle();
    for (auto _ : state) {
        state.PauseTiming();
        // A QPointer turns null if the dialog is destroyed during the OK action or the events
        // after it. The delete below then gets a null pointer and does nothing, instead of freeing
        // the dialog twice.
        QPointer<WinConnOptions> dialog = open(window);
        state.ResumeTiming();
        dialog->btnOK_Action();
        settle();
        state.PauseTiming();
        delete dialog.data();
        state.ResumeTiming();
    }
    window->core().settings().frame.PreventWindowClosure = false;
    delete window;
}
BENCHMARK(BM_ApplyOptions)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    // QApplication chooses its platform plugin while it is constructed, so this has to be set
    // before it. No display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application objects, the directory is destroyed after them, so it exists
    // for as long as they may use it.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication qapp(argc, argv);
    App app;
    app.mTerminalStore = std::make_unique<TerminalStore>();
    app.GenerateANSIcolors();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
