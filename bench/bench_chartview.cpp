// Chart view speed: one rebuild of the chart from a full 1 MB receive buffer of lines of three
// numbers (target under 50 ms; reference: the plain view's redraw of the same buffer), and a
// window in chart mode fed 20 such lines every 10 ms through a pty for 10 s at the default
// settings (target under 25% of one core, no event-loop stall over 100 ms; reference: the same
// feed into the plain view). The worst shape of lines for the chart, one line of n numbers and
// then n lines of one number (n traces of n + 1 points, most of them 0), rebuilds in time and
// memory linear in the text: 100 KB, 1 MB and 2 MB (target: 1 MB under 1 s, the second MB no
// slower than the first).
#include "BenchMain.h"
#include "app/App.h"
#include "charts/ChartDataExtractor.h"
#include "charts/ChartSettings.h"
#include "charts/Figure.h"
#include "charts/PainterGraphics.h"
#include "connection/DataConnection.h"
#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "core/TerminalSettings.h"
#include "receive/CircularStringBuffer.h"
#include "stores/TerminalStore.h"
#include "terminal/window/WindowChart.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Lines of three numbers as a sensor sends them: "12.345 -6.789 1024.5".
QByteArray numberLines(qsizetype size, int startLine = 0)
{
    QByteArray out;
    out.reserve(size + 64);
    for (int i = startLine; out.size() < size; ++i) {
        out += QByteArray::number(i % 1000 * 0.013, 'f', 3) + ' ' +
               QByteArray::number(-(i % 77) * 0.31, 'f', 3) + ' ' +
               QByteArray::number(1000 + i % 50 * 1.5, 'f', 1) + '\n';
    }
    out.truncate(size);
    return out;
}

winTerm *chartWindowWithFullBuffer()
{
    auto *w = new winTerm;
    w->ConnectionTimer()->stop();
    w->resize(900, 700);
    w->show();
    w->core().settings().receive.RXBufferSize = 1'000'000;
    w->core().RXBuffer()->SetSize(1'000'000);
    w->core().RXBuffer()->Append(numberLines(1'000'000));
    w->SwitchViewerMode(2);
    return w;
}

void BM_ChartRebuildFullBuffer(benchmark::State &state)
{
    winTerm *w = chartWindowWithFullBuffer();
    const QByteArray text = w->core().RXBuffer()->Data();
    for (auto _ : state)
        w->chart().DisplayChart(text, false);
    state.counters["points"] = double(w->chart().chartFirstTracePoints());
    delete w;
}
BENCHMARK(BM_ChartRebuildFullBuffer)->Unit(benchmark::kMillisecond)->Iterations(10);

// The text-to-points step alone.
void BM_ChartExtractFullBuffer(benchmark::State &state)
{
    const QByteArray text = numberLines(1'000'000);
    const QDateTime now = QDateTime::currentDateTime();
    const ChartDataExtractor extractor(TerminalSettings().chart, 1'000'000, now, now);
    for (auto _ : state)
        benchmark::DoNotOptimize(extractor.extract(text));
}
BENCHMARK(BM_ChartExtractFullBuffer)->Unit(benchmark::kMillisecond)->Iterations(10);

// One line of n numbers, then n lines of one number: 4 n bytes.
QByteArray worstShape(qsizetype size)
{
    const qsizetype n = size / 4;
    QByteArray out;
    out.reserve(4 * n);
    for (qsizetype i = 0; i < n; ++i) {
        out.append(char('0' + i % 10));
        out.append(i + 1 < n ? ' ' : '\n');
    }
    for (qsizetype i = 0; i < n; ++i) {
        out.append(char('1' + i % 9));
        out.append('\n');
    }
    return out;
}

double heapInUse()
{
    return double(mallinfo2().uordblks);
}

void BM_ChartRebuildWorstShape(benchmark::State &state)
{
    const QByteArray text = worstShape(state.range(0));
    auto *w = new winTerm;
    w->ConnectionTimer()->stop();
    w->resize(900, 700);
    w->core().settings().receive.RXBufferSize = 4 * text.size();
    w->SwitchViewerMode(2);
    w->chart().DisplayChart(QByteArray(), false);
    const double before = heapInUse();
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state)
        w->chart().DisplayChart(text, false);
    const qint64 spent = clock.nsecsElapsed();
    // What the chart keeps: its traces with their values and their settings.
    const double kept = heapInUse() - before;
    const double numbers = double(text.count(' ') + text.count('\n'));
    state.counters["traces"] = double(w->chart().chartTraceCount());
    state.counters["points"] = double(w->chart().chartFirstTracePoints());
    state.counters["kept_MB"] = kept / 1e6;
    state.counters["kept_bytes_per_number"] = kept / numbers;
    state.counters["ns_per_byte"] =
        double(spent) / double(state.iterations()) / double(text.size());
    delete w;
}
BENCHMARK(BM_ChartRebuildWorstShape)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(2'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Drawing the chart of the worst shape once rebuilt, with and without its legend: every trace
// but the first is one value and a run of 0s, drawn as one line (target: linear in the text
// like the rebuild; 16 KB well under a second).
void BM_ChartPaintWorstShape(benchmark::State &state)
{
    const QByteArray text = worstShape(state.range(0));
    auto *w = new winTerm;
    w->ConnectionTimer()->stop();
    w->resize(900, 700);
    w->core().settings().receive.RXBufferSize = 4 * text.size();
    w->SwitchViewerMode(2);
    w->core().settings().chart.ChartShowLegend = state.range(1) != 0;
    w->chart().DisplayChart(text, false);
    Figure *figure = w->chart().chartFigure();
    figure->resize(880, 560);
    QImage image(880, 560, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        PainterGraphics g(&painter, 880, 560);
        figure->Draw(g, false, false);
    }
    state.counters["traces"] = double(w->chart().chartTraceCount());
    delete w;
}
BENCHMARK(BM_ChartPaintWorstShape)
    ->Args({16'384, 1})
    ->Args({100'000, 1})
    ->Args({100'000, 0})
    ->Args({1'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The text-to-points step alone, on the same shape.
void BM_ChartExtractWorstShape(benchmark::State &state)
{
    const QByteArray text = worstShape(state.range(0));
    const QDateTime now = QDateTime::currentDateTime();
    const ChartDataExtractor extractor(TerminalSettings().chart, 4 * text.size(), now, now);
    for (auto _ : state)
        benchmark::DoNotOptimize(extractor.extract(text));
}
BENCHMARK(BM_ChartExtractWorstShape)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(2'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Reference: the plain view's redraw of the same full buffer, into an empty view.
void BM_ReferencePlainRedrawFullBuffer(benchmark::State &state)
{
    winTerm *w = chartWindowWithFullBuffer();
    const QByteArray text = w->core().RXBuffer()->Data();
    w->SwitchViewerMode(0);
    for (auto _ : state) {
        state.PauseTiming();
        w->dataViews().txtData()->clear();
        state.ResumeTiming();
        w->dataViews().DisplayPlain(text);
    }
    delete w;
}
BENCHMARK(BM_ReferencePlainRedrawFullBuffer)->Unit(benchmark::kMillisecond)->Iterations(5);

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A shown window with its own tick, fed through a pty: in chart mode (argument 2) and, as the
// reference on the same loaded machine, in the plain view (argument 0).
void BM_ChartPtyFeed(benchmark::State &state)
{
    App::instance()->Pref_SkipPortEnumeration = true;
    for (auto _ : state) {
        int master = -1;
        int slave = -1;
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
        auto *w = new winTerm;
        w->resize(900, 700);
        w->show();
        w->SwitchViewerMode(int(state.range(0)));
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
        // The window's first show (layout, fonts, the empty chart) is timed on its own: the
        // stalls below are those of the feed.
        QElapsedTimer show;
        show.start();
        qint64 firstShow = 0;
        while (show.elapsed() < 300) {
            QElapsedTimer pass;
            pass.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            firstShow = qMax(firstShow, pass.elapsed());
        }
        qint64 written = 0;
        qint64 longestGap = 0;
        int line = 0;
        QElapsedTimer clock;
        QElapsedTimer gap;
        clock.start();
        gap.start();
        qint64 nextBatch = 0;
        const double cpuStart = cpuSeconds();
        while (clock.elapsed() < 10'000) {
            if (clock.elapsed() >= nextBatch) {
                const QByteArray batch = numberLines(20 * 24, line).left(20 * 24);
                line += 20;
                const ssize_t n = ::write(master, batch.constData(), size_t(batch.size()));
                written += n > 0 ? n : 0;
                nextBatch += 10;
            }
            longestGap = qMax(longestGap, gap.restart());
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            longestGap = qMax(longestGap, gap.elapsed());
            ::usleep(1000);
            gap.restart();
        }
        const double cpu = cpuSeconds() - cpuStart;
        state.counters["written"] = double(written);
        state.counters["received"] = double(w->core().counters().ByteCountRX);
        state.counters["chart_points"] = double(w->chart().chartFirstTracePoints());
        state.counters["cpu_share"] = cpu / (clock.elapsed() / 1000.0);
        state.counters["longest_stall_ms"] = double(longestGap);
        state.counters["first_show_ms"] = double(firstShow);
        delete w;
        ::close(master);
        ::close(slave);
    }
}
BENCHMARK(BM_ChartPtyFeed)->Arg(2)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

// The program's own case: a shown window in chart view at the default settings, fed 16 KB of the
// worst shape through a pty, 1 KB every 50 ms; the longest time the event loop is held and how long
// until the last byte is charted (target: no stall near a second; it was 3.6 s per rebuild).
void BM_ChartWorstShapeFlood(benchmark::State &state)
{
    App::instance()->Pref_SkipPortEnumeration = true;
    for (auto _ : state) {
        int master = -1;
        int slave = -1;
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
        auto *w = new winTerm;
        w->resize(900, 700);
        w->show();
        w->SwitchViewerMode(2);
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
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const QByteArray flood = worstShape(16 * 1024);
        qsizetype written = 0;
        qint64 longest = 0;
        qint64 allCharted = -1;
        int mostTraces = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 8'000 && (allCharted < 0 || clock.elapsed() < allCharted + 1000)) {
            // 1 KB every 50 ms: the chart is rebuilt many times on the way.
            if (written < flood.size() && clock.elapsed() >= written / 1024 * 50) {
                const qsizetype chunk = std::min<qsizetype>(1024, flood.size() - written);
                const ssize_t n = ::write(master, flood.constData() + written, size_t(chunk));
                written += n > 0 ? n : 0;
            }
            mostTraces = qMax(mostTraces, w->chart().chartTraceCount());
            QElapsedTimer pass;
            pass.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            longest = qMax(longest, pass.elapsed());
            if (allCharted < 0 && w->core().counters().ByteCountRX >= flood.size())
                allCharted = clock.elapsed();
            ::usleep(1000);
        }
        state.counters["received"] = double(w->core().counters().ByteCountRX);
        state.counters["most_traces"] = double(mostTraces);
        state.counters["longest_stall_ms"] = double(longest);
        state.counters["all_received_ms"] = double(allCharted);
        delete w;
        ::close(master);
        ::close(slave);
    }
}
BENCHMARK(BM_ChartWorstShapeFlood)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return Bench::runInApplication(argc, argv);
}
