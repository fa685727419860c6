// Window-side receive speed: the full redraw of the plain view from a large buffer and of a
// coloured flood through the default one, and a headless window fed steadily through a
// pseudo-terminal (bytes lost, processor share, the longest event-loop stall).
#include "BenchMain.h"
#include "app/App.h"
#include "connection/DataConnection.h"
#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "stores/TerminalStore.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace {

QByteArray mixedAnsiText(qsizetype size)
{
    const QByteArray pieces[] = {"plain text line\n", "\x1b[1;31mbold red\x1b[0m normal\n",
                                 "\x1b[38;5;208mcolour 208\x1b[0m\ttab\n",
                                 "abc\x1b[4munder\x1b[0m\n"};
    QByteArray out;
    for (int i = 0; out.size() < size; ++i)
        out += pieces[i % 4];
    out.truncate(size);
    return out;
}

// A colour change every few characters: the 256-colour chart written over and over.
QByteArray manyColoursText(qsizetype size)
{
    QByteArray out;
    for (int i = 0; out.size() < size; ++i) {
        out += "\x1b[38;5;" + QByteArray::number(i % 256) + "m" + QByteArray::number(i % 256);
        out += i % 16 == 15 ? "\r\n" : " ";
    }
    out.truncate(size);
    return out;
}

winTerm *openWindow()
{
    auto *w = new winTerm;
    w->ConnectionTimer()->stop();
    return w;
}

winTerm *windowWithFullBuffer(bool ansi)
{
    winTerm *w = openWindow();
    w->resize(900, 700);
    w->show();
    w->core().settings().rules.HandleANSIFormatting = ansi;
    w->core().settings().receive.RXBufferSize = 1'000'000;
    w->core().RXBuffer()->SetSize(1'000'000);
    w->core().RXBuffer()->Append(mixedAnsiText(1'000'000));
    return w;
}

// A redraw into an empty view: the first one, after a clear, a view switch or a setting change.
void BM_FullRedrawPlainCold(benchmark::State &state)
{
    winTerm *w = windowWithFullBuffer(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        w->dataViews().txtData()->clear();
        state.ResumeTiming();
        w->dataViews().DisplayPlain(w->core().RXBuffer()->Data());
    }
    delete w;
}
BENCHMARK(BM_FullRedrawPlainCold)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// Lets the view set the styles it left for later; returns the longest event-loop turn in ms.
double settle(winTerm *w)
{
    double longest = 0;
    QElapsedTimer turn;
    while (w->dataViews().txtData()->deferredFormatsEnd() > 0) {
        turn.start();
        QCoreApplication::processEvents();
        longest = qMax(longest, turn.nsecsElapsed() / 1e6);
    }
    return longest;
}

// A coloured redraw into an empty view of 1 MB of the mixed ANSI text (colours 0) or of many
// colours (1: the 256-colour chart over and over, about 70,000 runs): until every style is set, the
// event loop turning in between (settled 1; counter: the longest turn), or until it returns (0).
void BM_FullRedrawColourCold(benchmark::State &state)
{
    winTerm *w = windowWithFullBuffer(true);
    if (state.range(0) != 0) {
        w->core().RXBuffer()->Initialize();
        w->core().RXBuffer()->Append(manyColoursText(1'000'000));
    }
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w->dataViews().txtData()->clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        w->dataViews().DisplayPlain(w->core().RXBuffer()->Data());
        if (state.range(1) != 0)
            longest = qMax(longest, settle(w));
    }
    state.counters["longest_turn_ms"] = longest;
    delete w;
}
BENCHMARK(BM_FullRedrawColourCold)
    ->ArgNames({"colours", "settled"})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The redraw of a full buffer while data streams in: 10 kB more between redraws, the oldest
// 10 kB dropped.
void BM_FullRedrawPlainStream(benchmark::State &state)
{
    winTerm *w = windowWithFullBuffer(state.range(0) != 0);
    const QByteArray more = mixedAnsiText(1'000'000 + 10'000).last(10'000);
    w->dataViews().DisplayPlain(w->core().RXBuffer()->Data());
    settle(w);
    for (auto _ : state) {
        state.PauseTiming();
        w->core().RXBuffer()->Append(more);
        state.ResumeTiming();
        w->dataViews().DisplayPlain(w->core().RXBuffer()->Data());
    }
    delete w;
}
BENCHMARK(BM_FullRedrawPlainStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// Log lines with a colour change every few words, numbered through the text so that no two are
// alike, as a coloured log floods in.
QByteArray colouredLogLines(qsizetype size)
{
    static const char *const colours[] = {"\x1b[32m", "\x1b[1;31m", "\x1b[33m", "\x1b[36m",
                                          "\x1b[38;5;208m"};
    QByteArray out;
    out.reserve(size + 128);
    for (int line = 0; out.size() < size; ++line) {
        out += colours[line % 5];
        out += "[" + QByteArray::number(line) + "]\x1b[0m value ";
        out += colours[(line + 2) % 5];
        out += QByteArray::number(line * 7919 % 100000) + "\x1b[0m";
        out += " of the reading, in range and steady enough\r\n";
    }
    out.truncate(size);
    return out;
}

// The redraw of a coloured flood into the default receive buffer (10 kB): each redraw finds the
// buffer filled with lines it has not shown, and the styles it leaves for later are overtaken.
void BM_FullRedrawColourFlood(benchmark::State &state)
{
    winTerm *w = openWindow();
    w->resize(900, 700);
    w->show();
    w->core().settings().rules.HandleANSIFormatting = true;
    w->core().settings().rules.FilterASCIIescapeSequences = true;
    const qsizetype limit = w->core().settings().receive.RXBufferSize;
    w->core().RXBuffer()->SetSize(limit);
    const QByteArray lines = colouredLogLines(8'000'000);
    qsizetype at = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w->core().RXBuffer()->Append(lines.mid(at, limit));
        at = (at + limit) % (lines.size() - limit);
        state.ResumeTiming();
        w->dataViews().DisplayPlain(w->core().RXBuffer()->Data());
    }
    delete w;
}
BENCHMARK(BM_FullRedrawColourFlood)->Unit(benchmark::kMicrosecond)->Iterations(500);

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Feeds 1 MB/s for 10 s through a pty: written chunks every 10 ms, a 100 ms refresh tick.
// Arguments: direct display (else a full redraw per update), colour rendering, and whether
// the serial port list is enumerated (the window's device watch and the application's do it
// every 200 ms and every second; it is not work of the receive path).
void BM_PtyFeed(benchmark::State &state)
{
    App::instance()->Pref_SkipPortEnumeration = state.range(2) == 0;
    for (auto _ : state) {
        int master = -1, slave = -1;
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
            state.SkipWithError("openpty failed");
            return;
        }
        termios raw{};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        fcntl(master, F_SETFL, O_NONBLOCK);
        winTerm *w = openWindow();
        w->core().settings().receive.DirectRXtoTextDisplay = state.range(0) != 0;
        w->core().settings().rules.HandleANSIFormatting = state.range(1) != 0;
        w->core().settings().rules.FilterASCIIescapeSequences =
            w->core().settings().rules.HandleANSIFormatting;
        w->tPort()->setDevice(QString::fromLocal8Bit(name));
        w->core().link().PortOpen = w->tPort()->Connect();
        QObject::connect(w->tPort(), &DataConnection::DataReceived, w,
                         [w] { w->core().flow().RXDataAvailable = true; });
        QObject::connect(w->ConnectionTimer(), &QTimer::timeout, w, [w] {
            w->tPort()->Poll();
            w->core().flow().RXDataAvailable = true;
            w->receive().GetReceivedData();
        });
        w->ConnectionTimer()->start(100);
        const QByteArray chunk = mixedAnsiText(10'000);
        qint64 written = 0;
        qint64 longestGap = 0;
        QByteArray pending;
        QElapsedTimer clock, gap;
        clock.start();
        gap.start();
        const double cpuStart = cpuSeconds();
        while (clock.elapsed() < 10'000) {
            const qint64 due = clock.elapsed() / 10 * 10'000;
            while (written + pending.size() < due)
                pending += chunk;
            const ssize_t n = ::write(master, pending.constData(), size_t(pending.size()));
            if (n > 0) {
                written += n;
                pending.remove(0, n);
            }
            longestGap = qMax(longestGap, gap.restart());
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            longestGap = qMax(longestGap, gap.elapsed());
            ::usleep(1000);
            gap.restart();
        }
        QElapsedTimer drain;
        drain.start();
        while (w->core().counters().ByteCountRX < quint64(written) && drain.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const double cpu = cpuSeconds() - cpuStart;
        state.counters["written"] = double(written);
        state.counters["received"] = double(w->core().counters().ByteCountRX);
        state.counters["cpu_share"] = cpu / (clock.elapsed() / 1000.0);
        state.counters["longest_stall_ms"] = double(longestGap);
        delete w;
        ::close(master);
        ::close(slave);
    }
}
BENCHMARK(BM_PtyFeed)
    ->ArgNames({"direct", "ansi", "enumerate"})
    ->Args({1, 0, 1})
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Args({0, 1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return Bench::runInApplication(argc, argv);
}
