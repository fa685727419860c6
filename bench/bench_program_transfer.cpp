// XMODEM-1K and YMODEM transfers of the real program (build/brenvale) against the lrzsz tools,
// measured as a user measures them: the program started as a user starts it (its own
// configuration, a settings file whose port is a pty, connected by itself, on an X display where
// its progress window draws), transfers started over its D-Bus scripting service, wall time from
// the sender's start to the receiving side's end with the file whole, and the processor time of
// the program's whole process (every thread, ended ones too) over that time. The tools run as a
// user types them, without -q, their messages going to a file.
//
// BM_ProgramAgainstLrzsz: 10 MiB over socat pty pairs, sends to rx and rb and receives from sx
// and sb, each kind against the tools doing the same, kinds taking turns round after round.
// BM_ProgramSlowLine: 224 KiB of XMODEM-1K to rx over a 115,200-baud line, ours and sx, and the
// program doing nothing for as long: shares of a core.
// BM_ProgramReceiveThroughNoise, BM_ProgramSendThroughNoise: YMODEM through a line that spoils
// bytes at random, seeded, against sb to rb through the same seeds.
//
// One program instance (one window) serves every run of a benchmark, as a user keeps one window
// open transfer after transfer; its figures are those of a program that has run a while. The
// tools' runs use a line of their own, as alike as can be, while the program rests on its own.
//
// Settings: BRENVALE_BENCH_PROGRAM_KB, _ROUNDS, _ONLY (kinds, separated by commas) and _LIMIT_S
// (one run's limit); BRENVALE_BENCH_SLOW_KB and _ROUNDS; BRENVALE_BENCH_NOISE_RATES (separated by
// commas), _SEEDS, _KB, _LIMIT_S and _SEND_RATE. Every run is written to standard error as it
// ends, a summary after each benchmark. For figures like a CI machine's, pin it to a few cores:
//   taskset -c 5,6,7 build/bench/bench_program_transfer --benchmark_filter='AgainstLrzsz|SlowLine'
#include "BenchLines.h"
#include "ProcessFigures.h"
#include "ProgramNoise.h"
#include "ProgramSession.h"
#include "ProgramTransferRuns.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using namespace ProgramBench;

// One run of 10 MiB past this has gone wrong: the slowest seen on a loaded machine took a minute.
constexpr int ProgramLimitS = 600;

// Between two runs: what the last one left on its line arrives (and is thrown away) before the
// next starts, and the machine settles.
constexpr int SettleMs = 300;

int setting(const char *name, int fallback)
{
    bool set = false;
    const int value = qEnvironmentVariableIntValue(name, &set);
    return set && value > 0 ? value : fallback;
}

// A file of random bytes, made once per benchmark.
struct SourceFile
{
    QTemporaryDir dir;
    QString path;
    QByteArray bytes;
    SourceFile(const char *name, int kb, quint32 seed)
        : path(dir.filePath(QString::fromLatin1(name)))
        , bytes(qsizetype(kb) * 1024, Qt::Uninitialized)
    {
        QRandomGenerator random(seed);
        for (char &c : bytes)
            c = char(random.bounded(256));
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }
};

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// "median (least-most)".
std::string spread(const QList<double> &values, const char *format = "%.2f")
{
    if (values.isEmpty())
        return "-";
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    const std::string f = std::string(format) + " (" + format + "-" + format + ")";
    char text[128];
    std::snprintf(text, sizeof text, f.c_str(), median(values), *least, *most);
    return text;
}

double ratio(double a, double b)
{
    return b > 0 ? a / b : 0;
}

// The program, its display and its bus, up and ready on a line's end.
struct Stage
{
    XServer x;
    SessionBus bus;
    std::unique_ptr<Program> program;
    bool up(benchmark::State &state, const QString &port)
    {
        if (!x.isUp() || !bus.isUp()) {
            state.SkipWithError("Xvfb or dbus-daemon did not start");
            return false;
        }
        program = std::make_unique<Program>(x, bus, port);
        if (!program->ready()) {
            std::fprintf(stderr, "program log: %s\n", qPrintable(program->logTail()));
            state.SkipWithError("the program did not come up with its port open");
            return false;
        }
        std::fprintf(stderr, "program %s, pid %d, on %s; load %s\n", qPrintable(Program::path()),
                     int(program->pid()), qPrintable(port), qPrintable(loadAverage()));
        return true;
    }
};

// --- Sends and receives of 10 MiB over socat pty pairs. ---

struct Kind
{
    const char *label;
    bool ours;
    std::function<Outcome()> run;
    QList<Outcome> runs;

    // Every run's seconds, or (clean) those of the runs in which the tool retried nothing.
    QList<double> seconds(bool clean = false) const
    {
        QList<double> values;
        for (const Outcome &o : runs) {
            if (!clean || o.toolRetries == 0)
                values.append(o.seconds);
        }
        return values;
    }
    QList<double> cpu(bool receiver = false) const
    {
        QList<double> values;
        for (const Outcome &o : runs)
            values.append(receiver ? o.receiverCpu : o.cpu);
        return values;
    }
    int count(bool Outcome::*flag) const
    {
        return int(
            std::count_if(runs.begin(), runs.end(), [&](const Outcome &o) { return o.*flag; }));
    }
};

void printRun(int round, const Kind &kind, const Outcome &o)
{
    std::fprintf(
        stderr, "round %d, %-10s: %7.2f s, cpu %.2f s%s%s%s%s%s%s\n", round, kind.label, o.seconds,
        o.cpu, kind.ours ? "" : qPrintable(QString::asprintf(" (receiver %.2f s)", o.receiverCpu)),
        o.toolRetries ? qPrintable(QString::asprintf(", tool retried %d", o.toolRetries)) : "",
        kind.ours && !o.windowSeen ? ", progress window not seen" : "",
        o.finished ? "" : ", NOT FINISHED", o.whole ? "" : ", FILE DIFFERS",
        o.endedByUs ? ", ended by a reconnect" : "");
}

void printKind(const Kind &kind)
{
    std::fprintf(stderr, "%-10s  %s s, without a retry %s s   cpu %s s", kind.label,
                 spread(kind.seconds()).c_str(), spread(kind.seconds(true)).c_str(),
                 spread(kind.cpu(), "%.3f").c_str());
    if (!kind.ours)
        std::fprintf(stderr, "   receiver cpu %s s", spread(kind.cpu(true), "%.3f").c_str());
    const int runs = int(kind.runs.size());
    std::fprintf(stderr, "   finished %d/%d, whole %d/%d, tool retried in %d",
                 kind.count(&Outcome::finished), runs, kind.count(&Outcome::whole), runs,
                 runs - int(kind.seconds(true).size()));
    if (kind.ours)
        std::fprintf(stderr, ", progress window seen %d/%d", kind.count(&Outcome::windowSeen),
                     runs);
    std::fprintf(stderr, "\n");
}

// Ours against the tools' run of the same round; the medians' ratios: of every run, of the runs
// in which the tool retried nothing on either side, and of every run of ours against the tools'
// runs without a retry (a tools' run with one waited out a time-out that ours may have been
// spared); the largest round's; and the processor times' (ours against the tool on our side).
void compare(benchmark::State &state, const std::string &name, const Kind &ours, const Kind &tools,
             bool toolIsReceiver)
{
    QList<double> rounds;
    std::string text;
    for (qsizetype i = 0; i < qMin(ours.runs.size(), tools.runs.size()); ++i) {
        rounds.append(ratio(ours.runs[i].seconds, tools.runs[i].seconds));
        text += QString::asprintf(" %.2f", rounds.last()).toStdString();
    }
    const double every = ratio(median(ours.seconds()), median(tools.seconds()));
    const double clean = ratio(median(ours.seconds(true)), median(tools.seconds(true)));
    const double strict = ratio(median(ours.seconds()), median(tools.seconds(true)));
    const double cpuRatio = ratio(median(ours.cpu()), median(tools.cpu(toolIsReceiver)));
    const double worst = rounds.isEmpty() ? 0 : *std::max_element(rounds.begin(), rounds.end());
    std::fprintf(stderr,
                 "%s: %s over %s, rounds:%s; largest round %.2f; medians: every run %.3f, runs "
                 "without a retry %.3f (%d and %d runs), every run of ours over the tools' without "
                 "a retry %.3f; cpu %.2f\n",
                 name.c_str(), ours.label, tools.label, text.c_str(), worst, every, clean,
                 int(ours.seconds(true).size()), int(tools.seconds(true).size()), strict, cpuRatio);
    state.counters[name + "_ratio"] = every;
    state.counters[name + "_clean_ratio"] = clean;
    state.counters[name + "_over_clean_tools"] = strict;
    state.counters[name + "_worst_round"] = worst;
    state.counters[name + "_cpu_ratio"] = cpuRatio;
}

void BM_ProgramAgainstLrzsz(benchmark::State &state)
{
    const QString loadBefore = loadAverage();
    SocatLine programLine, toolsLine;
    Stage stage;
    if (!programLine.isUp() || !toolsLine.isUp()) {
        state.SkipWithError("socat did not make its ptys");
        return;
    }
    if (!stage.up(state, programLine.a()))
        return;
    const SourceFile source("ten.bin", setting("BRENVALE_BENCH_PROGRAM_KB", 10 << 10), 44);
    const int limitMs = setting("BRENVALE_BENCH_PROGRAM_LIMIT_S", ProgramLimitS) * 1000;
    Program &program = *stage.program;
    const XServer &x = stage.x;
    const QString &file = source.path;
    const QByteArray &sent = source.bytes;
    const auto tools = [&](Protocol p) {
        drainEnd(toolsLine.a());
        drainEnd(toolsLine.b());
        return toolsTransfer(x, p, file, sent, toolsLine.a(), toolsLine.b(), limitMs);
    };
    const auto send = [&](Protocol p) {
        drainEnd(programLine.b());
        return oursSend(program, x, p, file, sent, programLine.b(), limitMs);
    };
    const auto receive = [&](Protocol p) {
        drainEnd(programLine.b());
        return oursReceive(program, x, p, file, sent, programLine.b(), limitMs);
    };
    QList<Kind> kinds = {
        {"sx_to_rx", false, [&] { return tools(XModem1K); }, {}},
        {"ours_to_rx", true, [&] { return send(XModem1K); }, {}},
        {"sb_to_rb", false, [&] { return tools(YModem); }, {}},
        {"ours_to_rb", true, [&] { return send(YModem); }, {}},
        {"sx_to_ours", true, [&] { return receive(XModem1K); }, {}},
        {"sb_to_ours", true, [&] { return receive(YModem); }, {}},
    };
    // BRENVALE_BENCH_PROGRAM_ONLY: the kinds to run, separated by commas.
    const QStringList only = qEnvironmentVariable("BRENVALE_BENCH_PROGRAM_ONLY")
                                 .split(QLatin1Char(','), Qt::SkipEmptyParts);
    const int rounds = setting("BRENVALE_BENCH_PROGRAM_ROUNDS", 10);
    const MachineTime machineAtStart = MachineTime::now();
    for (auto _ : state) {
        for (int round = 1; round <= rounds; ++round) {
            const MachineTime roundStart = MachineTime::now();
            for (Kind &kind : kinds) {
                if (!only.isEmpty() && !only.contains(QLatin1String(kind.label)))
                    continue;
                std::this_thread::sleep_for(std::chrono::milliseconds(SettleMs));
                kind.runs.append(kind.run());
                printRun(round, kind, kind.runs.last());
            }
            std::fprintf(stderr, "round %d: %s\n", round,
                         qPrintable(MachineTime::now().since(roundStart)));
        }
    }
    std::fprintf(stderr, "\n%lld KiB, %d rounds; seconds and cpu: median (least-most)\n",
                 qlonglong(sent.size() / 1024), rounds);
    int wrong = 0, unfinished = 0;
    for (const Kind &kind : kinds) {
        if (kind.runs.isEmpty())
            continue;
        printKind(kind);
        wrong += int(kind.runs.size()) - kind.count(&Outcome::whole);
        unfinished += int(kind.runs.size()) - kind.count(&Outcome::finished);
        state.counters[std::string(kind.label) + "_s"] = median(kind.seconds());
        state.counters[std::string(kind.label) + "_cpu_s"] = median(kind.cpu());
    }
    const auto pair = [&](int a, int b) {
        return !kinds[a].runs.isEmpty() && !kinds[b].runs.isEmpty();
    };
    if (pair(1, 0))
        compare(state, "xmodem1k_send", kinds[1], kinds[0], false);
    if (pair(3, 2))
        compare(state, "ymodem_send", kinds[3], kinds[2], false);
    if (pair(4, 0))
        compare(state, "xmodem1k_receive", kinds[4], kinds[0], true);
    if (pair(5, 2))
        compare(state, "ymodem_receive", kinds[5], kinds[2], true);
    std::fprintf(stderr,
                 "files that differ: %d, transfers not finished: %d; load %s at the start, "
                 "%s at the end; %s\n",
                 wrong, unfinished, qPrintable(loadBefore), qPrintable(loadAverage()),
                 qPrintable(MachineTime::now().since(machineAtStart)));
    reportDialogs(program);
    state.counters["wrong"] = wrong;
    state.counters["unfinished"] = unfinished;
}

// --- A 115,200-baud line: 11,520 bytes a second, so the line sets the time and what a transfer
// costs beside it is its wake-ups. ---

constexpr int SlowBaud = 115200;
// After a transfer the window rests (its tick slows after a second of quiet); the idle figure
// starts once that has surely happened.
constexpr int IdleSettleMs = 3000;

void BM_ProgramSlowLine(benchmark::State &state)
{
    const QString loadBefore = loadAverage();
    RelayLine programLine(RelayLine::Ends::Ptys, {SlowBaud});
    RelayLine toolsLine(RelayLine::Ends::Ptys, {SlowBaud});
    Stage stage;
    if (!programLine.isUp() || !toolsLine.isUp()) {
        state.SkipWithError("no pty pairs");
        return;
    }
    if (!stage.up(state, programLine.a()))
        return;
    const SourceFile source("slow.bin", setting("BRENVALE_BENCH_SLOW_KB", 224), 46);
    const int rounds = setting("BRENVALE_BENCH_SLOW_ROUNDS", 3);
    // Ten times what the line needs: a run past it has gone wrong.
    const int limitMs = int(10 * 1000LL * source.bytes.size() * 10 / SlowBaud);
    Program &program = *stage.program;
    QList<double> sxShare, oursShare, idleShare, idleThreadsShare;
    double sxCpu = 0, sxTime = 0, oursCpu = 0, oursTime = 0, idleCpu = 0, idleTime = 0;
    int wrong = 0;
    const MachineTime machineAtStart = MachineTime::now();
    for (auto _ : state) {
        for (int round = 1; round <= rounds; ++round) {
            toolsLine.drain(true);
            const Outcome sx = toolsTransfer(stage.x, XModem1K, source.path, source.bytes,
                                             toolsLine.a(), toolsLine.b(), limitMs);
            programLine.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(SettleMs));
            const Outcome ours = oursSend(program, stage.x, XModem1K, source.path, source.bytes,
                                          programLine.b(), limitMs);
            // The program connected to the line, nothing happening, as long as the send took.
            std::this_thread::sleep_for(std::chrono::milliseconds(IdleSettleMs));
            const double before = program.cpuSeconds();
            const double threadsBefore = program.liveThreadsSeconds();
            const int threadsAtStart = program.threadCount();
            const Clock::time_point start = Clock::now();
            std::this_thread::sleep_for(std::chrono::duration<double>(ours.seconds));
            const double idle = program.cpuSeconds() - before, idleSeconds = secondsSince(start);
            // The same in nanoseconds, valid while no thread came or went.
            const double idleThreads = program.threadCount() == threadsAtStart
                                           ? program.liveThreadsSeconds() - threadsBefore
                                           : -1;
            if (idleThreads >= 0)
                idleThreadsShare.append(100 * ratio(idleThreads, idleSeconds));
            sxShare.append(100 * ratio(sx.cpu, sx.seconds));
            oursShare.append(100 * ratio(ours.cpu, ours.seconds));
            idleShare.append(100 * ratio(idle, idleSeconds));
            sxCpu += sx.cpu, sxTime += sx.seconds, oursCpu += ours.cpu, oursTime += ours.seconds;
            idleCpu += idle, idleTime += idleSeconds;
            wrong += (sx.whole ? 0 : 1) + (ours.whole ? 0 : 1);
            std::fprintf(
                stderr,
                "round %d: sx_to_rx %.2f s, cpu %.3f s, %.3f %%; ours_to_rx %.2f s, cpu "
                "%.3f s, %.3f %%%s%s; idle %.2f s, cpu %.3f s, %.3f %% (threads %.4f %%)\n",
                round, sx.seconds, sx.cpu, sxShare.last(), ours.seconds, ours.cpu, oursShare.last(),
                ours.windowSeen ? "" : " (progress window not seen)",
                ours.finished && sx.finished && sx.toolRetries + ours.toolRetries == 0
                    ? ""
                    : " (NOT FINISHED, or rx retried)",
                idleSeconds, idle, idleShare.last(),
                idleThreads >= 0 ? 100 * ratio(idleThreads, idleSeconds) : -1);
        }
    }
    const double sx = median(sxShare), ours = median(oursShare), idle = median(idleShare);
    const double limit = idle + 2 * sx;
    std::fprintf(stderr,
                 "\n%lld KiB at %d baud, %d rounds; shares of a core, median (least-most):\n"
                 "sx %s %%, ours %s %%, idle window %s %% (its threads' run time: %s %%)\n"
                 "over all rounds: sx %.3f %%, ours %.3f %%, idle %.3f %%\n"
                 "ours %.3f %% against idle + 2 x sx = %.3f %%: %s (ours over that %.2f)\n"
                 "(the program's time from /proc counts in ticks of %.0f ms)\n"
                 "files that differ: %d; load %s at the start, %s at the end; %s\n",
                 qlonglong(source.bytes.size() / 1024), SlowBaud, rounds,
                 spread(sxShare, "%.3f").c_str(), spread(oursShare, "%.3f").c_str(),
                 spread(idleShare, "%.3f").c_str(), spread(idleThreadsShare, "%.4f").c_str(),
                 100 * ratio(sxCpu, sxTime), 100 * ratio(oursCpu, oursTime),
                 100 * ratio(idleCpu, idleTime), ours, limit, ours <= limit ? "within" : "over",
                 ratio(ours, limit), 1000 * cpuTickSeconds(), wrong, qPrintable(loadBefore),
                 qPrintable(loadAverage()), qPrintable(MachineTime::now().since(machineAtStart)));
    reportDialogs(program);
    state.counters["sx_cpu_percent"] = sx;
    state.counters["ours_cpu_percent"] = ours;
    state.counters["idle_cpu_percent"] = idle;
    state.counters["ours_over_idle_plus_2sx"] = ratio(ours, limit);
    state.counters["wrong"] = wrong;
}

} // namespace

BENCHMARK(BM_ProgramAgainstLrzsz)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ProgramSlowLine)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(ProgramNoise::BM_ProgramReceiveThroughNoise)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(ProgramNoise::BM_ProgramSendThroughNoise)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
