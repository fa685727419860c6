#pragma once

// YMODEM through a line that spoils bytes at random: per byte and direction, with the rate's
// chance, a bit flipped, the byte dropped or doubled (one of the three at random). Each seed
// gives the same noise to the program's run and to the tools' run: the same byte indices of the
// same direction (sender to receiver, receiver to sender) are spoilt.
//
// The line carries bytes at 921,600 baud, the top rate of common USB serial adapters. A relay
// that hands bytes over at once would have rb throw away blocks that reach it before it has
// emptied its input after an answer, which a serial line's own pace makes rare. The file is
// 32 KiB: each spoilt byte costs the tools about a second (their time-outs), and at 1e-3 a
// 32 KiB file already takes rb a minute or two.
#include "BenchLines.h"
#include "ProgramSession.h"
#include "ProgramTransferRuns.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>

namespace ProgramNoise {

using namespace ProgramBench;

constexpr int NoisyLineBaud = 921600;
constexpr int NoiseFileKb = 32;
// One run's limit: rb takes a minute or two at 1e-3.
constexpr int NoiseLimitS = 150;

// The rates, chances per byte and direction.
inline QList<double> noiseRates()
{
    QList<double> rates;
    for (const QString &text : qEnvironmentVariable("BRENVALE_BENCH_NOISE_RATES")
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double rate = text.toDouble(&ok);
        if (ok && rate > 0 && rate < 1)
            rates.append(rate);
    }
    return rates.isEmpty() ? QList<double>{1e-4, 3e-4, 1e-3} : rates;
}

inline int noiseSetting(const char *name, int fallback)
{
    bool set = false;
    const int value = qEnvironmentVariableIntValue(name, &set);
    return set && value > 0 ? value : fallback;
}

// One seed: the tools' run and ours.
struct SeedPair
{
    quint64 seed = 0;
    Outcome tools;
    Outcome ours;
};

inline bool done(const Outcome &o)
{
    return o.finished && o.whole;
}

// A run that did not finish counts as the limit in a median.
inline double countedSeconds(const Outcome &o, double limitSeconds)
{
    return done(o) ? o.seconds : limitSeconds;
}

inline double medianOf(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// What one rate gave: medians, finished counts, and whether ours finished every seed the tools
// finished within twice their time.
inline void reportRate(benchmark::State &state, const char *name, double rate,
                       const QList<SeedPair> &pairs, double limitSeconds)
{
    QList<double> tools, ours;
    int toolsDone = 0, oursDone = 0, keptUp = 0, toolsFinished = 0;
    std::string perSeed;
    for (const SeedPair &p : pairs) {
        tools.append(countedSeconds(p.tools, limitSeconds));
        ours.append(countedSeconds(p.ours, limitSeconds));
        toolsDone += done(p.tools) ? 1 : 0;
        oursDone += done(p.ours) ? 1 : 0;
        if (done(p.tools)) {
            ++toolsFinished;
            keptUp += done(p.ours) && p.ours.seconds <= 2 * p.tools.seconds ? 1 : 0;
        }
        perSeed += QString::asprintf(
                       " %llu: %s/%s", p.seed,
                       done(p.tools) ? qPrintable(QString::number(p.tools.seconds, 'f', 1)) : "-",
                       done(p.ours) ? qPrintable(QString::number(p.ours.seconds, 'f', 1)) : "-")
                       .toStdString();
    }
    const double toolsMedian = medianOf(tools), oursMedian = medianOf(ours);
    std::fprintf(stderr,
                 "%s at %g: tools median %.1f s (done %d/%d), ours median %.1f s (done %d/%d), "
                 "ours over tools %.2f; seeds the tools finished that ours finished within twice "
                 "their time: %d/%d\n  per seed (tools/ours, s; - not done within %.0f s):%s\n",
                 name, rate, toolsMedian, toolsDone, int(pairs.size()), oursMedian, oursDone,
                 int(pairs.size()), oursMedian / qMax(toolsMedian, 1e-9), keptUp, toolsFinished,
                 limitSeconds, perSeed.c_str());
    const std::string key = QString::asprintf("%s_%g", name, rate).toStdString();
    state.counters[key + "_tools_s"] = toolsMedian;
    state.counters[key + "_ours_s"] = oursMedian;
    state.counters[key + "_tools_done"] = toolsDone;
    state.counters[key + "_ours_done"] = oursDone;
    state.counters[key + "_kept_up"] = keptUp;
}

// The program and a pair of noisy lines: the program's, the tools' own.
struct NoiseStage
{
    RelayLine programLine;
    RelayLine toolsLine;
    XServer x;
    SessionBus bus;
    std::unique_ptr<Program> program;
    bool up(benchmark::State &state)
    {
        if (!programLine.isUp() || !toolsLine.isUp() || !x.isUp() || !bus.isUp()) {
            state.SkipWithError("no pty pairs, Xvfb or dbus-daemon");
            return false;
        }
        program = std::make_unique<Program>(x, bus, programLine.a());
        if (!program->ready()) {
            std::fprintf(stderr, "program log: %s\n", qPrintable(program->logTail()));
            state.SkipWithError("the program did not come up with its port open");
            return false;
        }
        return true;
    }
    // The program on end a of its line; the sender on end a of the tools' line when ours sends.
    void lay(double rate, quint64 seed, bool oursSends)
    {
        programLine.lay({NoisyLineBaud, rate, seed, oursSends});
        programLine.drain();
        toolsLine.lay({NoisyLineBaud, rate, seed, oursSends});
        toolsLine.drain(true);
    }
};

struct NoiseFile
{
    QTemporaryDir dir;
    QString path;
    QByteArray bytes;
    explicit NoiseFile(int kb)
        : path(dir.filePath(QStringLiteral("noisy.bin")))
        , bytes(qsizetype(kb) * 1024, Qt::Uninitialized)
    {
        QRandomGenerator random(47);
        for (char &c : bytes)
            c = char(random.bounded(256));
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }
};

// Ours receiving from sb against rb receiving from sb, seed by seed, at each rate.
// BRENVALE_BENCH_NOISE_RATES (comma-separated), _SEEDS, _KB and _LIMIT_S set rates, seeds per
// rate, file size and the limit of one run.
inline void BM_ProgramReceiveThroughNoise(benchmark::State &state)
{
    const QString loadBefore = loadAverage();
    NoiseStage stage;
    if (!stage.up(state))
        return;
    const NoiseFile file(noiseSetting("BRENVALE_BENCH_NOISE_KB", NoiseFileKb));
    const int seeds = noiseSetting("BRENVALE_BENCH_NOISE_SEEDS", 9);
    const int limitS = noiseSetting("BRENVALE_BENCH_NOISE_LIMIT_S", NoiseLimitS);
    const QList<double> rates = noiseRates();
    QList<QList<SeedPair>> results(rates.size());
    const MachineTime machineAtStart = MachineTime::now();
    for (auto _ : state) {
        for (qsizetype r = 0; r < rates.size(); ++r) {
            for (int seed = 1; seed <= seeds; ++seed) {
                SeedPair pair{quint64(seed), {}, {}};
                // The sender on end b in both runs: the same draws spoil the same direction.
                stage.lay(rates[r], quint64(seed), false);
                pair.tools = toolsTransfer(stage.x, YModem, file.path, file.bytes,
                                           stage.toolsLine.b(), stage.toolsLine.a(), limitS * 1000);
                stage.lay(rates[r], quint64(seed), false);
                pair.ours = oursReceive(*stage.program, stage.x, YModem, file.path, file.bytes,
                                        stage.programLine.b(), limitS * 1000);
                std::fprintf(stderr, "rate %g seed %d: sb_to_rb %.1f s%s, sb_to_ours %.1f s%s\n",
                             rates[r], seed, pair.tools.seconds,
                             done(pair.tools) ? "" : " (not done)", pair.ours.seconds,
                             done(pair.ours) ? "" : " (not done)");
                results[r].append(pair);
            }
        }
    }
    std::fprintf(stderr, "\nYMODEM receive of %lld KiB through noise, %d seeds a rate:\n",
                 qlonglong(file.bytes.size() / 1024), seeds);
    for (qsizetype r = 0; r < rates.size(); ++r)
        reportRate(state, "receive", rates[r], results[r], limitS);
    reportDialogs(*stage.program);
    std::fprintf(stderr, "load %s at the start, %s at the end; %s\n", qPrintable(loadBefore),
                 qPrintable(loadAverage()), qPrintable(MachineTime::now().since(machineAtStart)));
}

// Ours sending to rb against sb sending to rb, seed by seed, at one rate
// (BRENVALE_BENCH_NOISE_SEND_RATE, 1e-3 when not set); seeds, size and limit as above.
inline void BM_ProgramSendThroughNoise(benchmark::State &state)
{
    const QString loadBefore = loadAverage();
    NoiseStage stage;
    if (!stage.up(state))
        return;
    const NoiseFile file(noiseSetting("BRENVALE_BENCH_NOISE_KB", NoiseFileKb));
    const int seeds = noiseSetting("BRENVALE_BENCH_NOISE_SEEDS", 9);
    const int limitS = noiseSetting("BRENVALE_BENCH_NOISE_LIMIT_S", NoiseLimitS);
    bool set = false;
    double rate = qEnvironmentVariable("BRENVALE_BENCH_NOISE_SEND_RATE").toDouble(&set);
    rate = set && rate > 0 && rate < 1 ? rate : 1e-3;
    QList<SeedPair> results;
    const MachineTime machineAtStart = MachineTime::now();
    for (auto _ : state) {
        for (int seed = 1; seed <= seeds; ++seed) {
            SeedPair pair{quint64(seed), {}, {}};
            // The sender on end a in both runs.
            stage.lay(rate, quint64(seed), true);
            pair.tools = toolsTransfer(stage.x, YModem, file.path, file.bytes, stage.toolsLine.a(),
                                       stage.toolsLine.b(), limitS * 1000);
            stage.lay(rate, quint64(seed), true);
            pair.ours = oursSend(*stage.program, stage.x, YModem, file.path, file.bytes,
                                 stage.programLine.b(), limitS * 1000);
            std::fprintf(stderr, "rate %g seed %d: sb_to_rb %.1f s%s, ours_to_rb %.1f s%s\n", rate,
                         seed, pair.tools.seconds, done(pair.tools) ? "" : " (not done)",
                         pair.ours.seconds, done(pair.ours) ? "" : " (not done)");
            results.append(pair);
        }
    }
    int bothOrTools = 0, toolsDone = 0;
    for (const SeedPair &p : results) {
        toolsDone += done(p.tools) ? 1 : 0;
        bothOrTools += done(p.tools) && done(p.ours) ? 1 : 0;
    }
    std::fprintf(stderr, "\nYMODEM send of %lld KiB through noise at %g, %d seeds:\n",
                 qlonglong(file.bytes.size() / 1024), rate, seeds);
    reportRate(state, "send", rate, results, limitS);
    reportDialogs(*stage.program);
    std::fprintf(stderr,
                 "seeds sb finished that ours finished too: %d/%d; load %s at the start, "
                 "%s at the end; %s\n",
                 bothOrTools, toolsDone, qPrintable(loadBefore), qPrintable(loadAverage()),
                 qPrintable(MachineTime::now().since(machineAtStart)));
    state.counters["send_done_where_sb_did"] = bothOrTools;
    state.counters["sb_done"] = toolsDone;
}

} // namespace ProgramNoise
