// Our XMODEM-1K and YMODEM transfers against the lrzsz tools, each kind taking its turn in the
// same run: 10 MB over a socat pty pair (BM_SocatPairAgainstLrzsz), 10 MB over bare pty pairs
// (BM_BarePtyAgainstLrzsz), and below 4 MB of YMODEM-1K over a serial line: ours to rb and sb to
// ours, against sb to rb over the same kind of line in the same run. Times run until the receiving
// end has the whole file; every received file is compared with the sent one ("wrong" counts files
// that differ).
//
// The line is two pty pairs joined master to master by a relay that carries the bytes at the
// line's speed, as a null-modem cable between two serial ports does: each program sits on a
// tty of its own, and a byte arrives only once its time on the wire is over. A bare pty pair
// carries a write across at once, which no serial line does, and rb empties its input right
// after each "C" and ACK it sends: over a bare pair a block already there is thrown away and
// rb waits seconds before asking again, whoever the sender is.
#include "TransferBench.h"
#include "TransferNoise.h"
#include "TransferWindows.h"

#include "connection/DataConnection.h"
#include "transfer/multiModem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace {

using namespace TransferBench;

constexpr int FileBytes = 4 << 20;
constexpr int Rounds = 3;
const char *const RunNames[] = {"sb to rb", "ours to rb", "sb to ours"};
// The top rate of common USB serial adapters and boards; BRENVALE_BENCH_TRANSFER_BAUD sets
// another (at 115200 the 4 MB take six minutes a transfer; 0 carries bytes across at once, as
// a bare pty pair does).
constexpr int LineBaud = 921600;

// One direction of the cable: takes bytes from one master no faster than the wire carries them
// (the rest waits in the writer's tty, as in a UART's) and hands each slice to the other master
// when its last character is through. 8N1: ten bits a character.
class Wire
{
public:
    Wire(int from, int to, int baud)
        : m_from(from)
        , m_to(to)
        , m_charNs(baud > 0 ? 10'000'000'000LL / baud : 0)
        , m_thread([this] { carry(); })
    {}
    ~Wire() { finish(); }
    // Ends the carrying; the CPU seconds the wire's thread used (it runs in this process, and
    // is no part of the ends' CPU).
    double finish()
    {
        if (m_thread.joinable()) {
            m_stop = true;
            m_thread.join();
        }
        return m_cpu;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr int Slice = 64;

    void carry()
    {
        Clock::time_point lineFree = Clock::now();
        char bytes[Slice];
        while (!m_stop) {
            pollfd p{m_from, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::read(m_from, bytes, Slice);
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            // A line kept busy goes on from where its last character ended; an idle one
            // starts now.
            const Clock::time_point now = Clock::now();
            if (now - lineFree > std::chrono::milliseconds(1))
                lineFree = now;
            lineFree += std::chrono::nanoseconds(n * m_charNs);
            std::this_thread::sleep_until(lineFree);
            for (ssize_t done = 0; done < n && !m_stop;) {
                const ssize_t w = ::write(m_to, bytes + done, size_t(n - done));
                if (w > 0)
                    done += w;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        timespec used{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
        m_cpu = used.tv_sec + used.tv_nsec / 1e9;
    }

    const int m_from;
    const int m_to;
    const qint64 m_charNs;
    std::atomic<bool> m_stop{false};
    double m_cpu = 0;
    std::thread m_thread;
};

int lineBaud()
{
    bool set = false;
    const int baud = qEnvironmentVariableIntValue("BRENVALE_BENCH_TRANSFER_BAUD", &set);
    return set && baud >= 0 ? baud : LineBaud;
}

// A serial line between two ttys: ends a and b.
struct Line
{
    explicit Line(int baud = lineBaud())
        : ab(a.master, b.master, baud)
        , ba(b.master, a.master, baud)
    {}
    Pty a;
    Pty b;
    Wire ab;
    Wire ba;
    // Ends the line; the CPU seconds its wires used.
    double finish() { return ab.finish() + ba.finish(); }
};

struct Run
{
    double seconds = 0;
    bool same = false;
};

Run lrzszBoth(const QString &file)
{
    Line line;
    QTemporaryDir target;
    QElapsedTimer clock;
    clock.start();
    // Each tool on the side where it meets ours: sb where our end sits, rb where the tool does.
    auto rb = startTool("rb", {"-b", "-q"}, target.path(), line.b.slave);
    auto sb = startTool("sb", {"-k", "-b", "-q", file}, QDir::tempPath(), line.a.slave);
    turnUntil([&] { return rb->state() == QProcess::NotRunning; });
    const double seconds = clock.nsecsElapsed() / 1e9;
    stop(*sb);
    return {seconds, sameFile(file, target.filePath(QFileInfo(file).fileName()))};
}

// Our end of a fresh line: the connection on end a, opened at the line's speed; the tool goes on
// end b.
struct OurEnd
{
    Line line;
    QTemporaryDir target;
    DataConnection connection;
    OurEnd()
    {
        connection.setDevice(line.a.path);
        connection.setBaudRate(lineBaud() > 0 ? lineBaud() : LineBaud);
        connection.Connect();
    }
    bool received(const QString &file) const
    {
        return sameFile(file, target.filePath(QFileInfo(file).fileName()));
    }
};

Run oursToRb(const QString &file)
{
    OurEnd end;
    QElapsedTimer clock;
    clock.start();
    auto rb = startTool("rb", {"-b", "-q"}, end.target.path(), end.line.b.slave);
    multiModem ours(&end.connection, ModemState::YMODEM, 16, 20);
    ours.Send({file});
    turnUntil([&] { return rb->state() == QProcess::NotRunning; });
    const double seconds = clock.nsecsElapsed() / 1e9;
    ours.Cancel = true; // the batch's last answer may not come from a tool that has left
    turnUntil([&] { return !ours.isRunning(); });
    reportTrouble(ours.Log);
    return {seconds, end.received(file)};
}

Run sbToOurs(const QString &file)
{
    OurEnd end;
    QElapsedTimer clock;
    clock.start();
    auto sb = startTool("sb", {"-k", "-b", "-q", file}, QDir::tempPath(), end.line.b.slave);
    multiModem ours(&end.connection, ModemState::YMODEM, 16, 20);
    ours.Receive(end.target.path());
    turnUntil([&] { return !ours.isRunning(); });
    const double seconds = clock.nsecsElapsed() / 1e9;
    stop(*sb);
    return {seconds, end.received(file)};
}

// The machine's load can drift during a run of minutes: the three transfers take turns, round
// after round, and the medians are compared. BRENVALE_BENCH_TRANSFER_KB sets another file size,
// BRENVALE_BENCH_TRANSFER_ROUNDS another number of rounds. Each run's time goes to stderr.
void BM_YmodemAgainstLrzsz(benchmark::State &state)
{
    QTemporaryDir source;
    const QString file =
        randomFile(source.filePath("four.bin"),
                   qEnvironmentVariableIntValue("BRENVALE_BENCH_TRANSFER_KB"), FileBytes, 42);
    QList<double> reference, send, receive;
    int wrong = 0;
    const int rounds = qEnvironmentVariableIntValue("BRENVALE_BENCH_TRANSFER_ROUNDS");
    for (auto _ : state) {
        for (int round = 0; round < (rounds > 0 ? rounds : Rounds); ++round) {
            int kind = 0;
            for (const auto &[run, times] :
                 {std::pair{&lrzszBoth, &reference}, {&oursToRb, &send}, {&sbToOurs, &receive}}) {
                const Run r = run(file);
                times->append(r.seconds);
                wrong += r.same ? 0 : 1;
                std::fprintf(stderr, "round %d, %s: %.2f s%s\n", round + 1, RunNames[kind++],
                             r.seconds, r.same ? "" : " (file differs)");
            }
        }
    }
    const double lrzsz = median(reference);
    state.counters["lrzsz_s"] = lrzsz;
    state.counters["ours_to_rb_s"] = median(send);
    state.counters["sb_to_ours_s"] = median(receive);
    state.counters["send_ratio"] = median(send) / lrzsz;
    state.counters["receive_ratio"] = median(receive) / lrzsz;
    state.counters["wrong"] = wrong;
}

// --- Over a bare pty pair: no line time at all, as a USB CDC-ACM device gives. ---
//
// rb and rx empty their input right after each answer they send: a block that is quicker than
// that is lost, and the tool asks again only seconds later. Each kind of transfer takes its turn
// round after round; the tool sits on the pair's master, the sending or receiving end on its tty.

constexpr int BareFileBytes = 10 << 20;
constexpr int BareRounds = 5;

// Two lrzsz tools on one bare pair: sender on the tty, receiver on the master.
BareRun toolsBare(const QString &sender, const QString &receiver, const QString &file,
                  const QString &received)
{
    Pty pair;
    QTemporaryDir target;
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer clock;
    clock.start();
    auto rx = startTool(receiver,
                        QStringList{"-b", "-q"} +
                            (receiver == "rx" ? QStringList{"-c", received} : QStringList{}),
                        target.path(), pair.master);
    auto tx = startTool(sender, {"-k", "-b", "-q", file}, QDir::tempPath(), pair.slave);
    turnUntil([&] { return rx->state() == QProcess::NotRunning; });
    const double seconds = clock.nsecsElapsed() / 1e9;
    turnUntil([&] { return tx->state() == QProcess::NotRunning || clock.elapsed() > 60000; });
    stop(*tx);
    return {seconds, cpuSeconds(RUSAGE_CHILDREN) - cpuBefore,
            samePadded(file, target.filePath(received))};
}

// Ours on the tty of a bare pair, the tool on its master.
struct BareEnd
{
    Pty pair;
    QTemporaryDir target;
    DataConnection connection;
    BareEnd()
    {
        connection.setDevice(pair.path);
        connection.setBaudRate(LineBaud);
        connection.Connect();
    }
};

BareRun oursToToolBare(int mode, const QString &tool, const QString &file, const QString &received)
{
    BareEnd end;
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer clock;
    clock.start();
    auto peer = startTool(tool,
                          QStringList{"-b", "-q"} +
                              (tool == "rx" ? QStringList{"-c", received} : QStringList{}),
                          end.target.path(), end.pair.master);
    multiModem ours(&end.connection, mode, 16, 20);
    ours.Send({file});
    turnUntil([&] { return peer->state() == QProcess::NotRunning; });
    const double seconds = clock.nsecsElapsed() / 1e9;
    turnUntil([&] { return !ours.isRunning() || clock.elapsed() > 60000; });
    const double cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    ours.Cancel = true;
    turnUntil([&] { return !ours.isRunning(); });
    reportTrouble(ours.Log);
    return {seconds, cpu, samePadded(file, end.target.filePath(received))};
}

BareRun sbToOursBare(const QString &file)
{
    BareEnd end;
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer clock;
    clock.start();
    auto sb = startTool("sb", {"-k", "-b", "-q", file}, QDir::tempPath(), end.pair.master);
    multiModem ours(&end.connection, ModemState::YMODEM, 16, 20);
    ours.Receive(end.target.path());
    turnUntil([&] { return !ours.isRunning(); });
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    stop(*sb);
    return {seconds, cpu, sameFile(file, end.target.filePath(QFileInfo(file).fileName()))};
}

// YMODEM and XMODEM-1K sends and a YMODEM receive of 10 MB over bare pairs, each against the
// lrzsz tools doing the same in the same run. Counters: medians, the best and worst of each, and
// our CPU seconds. BRENVALE_BENCH_BARE_KB and BRENVALE_BENCH_BARE_ROUNDS set size and rounds.
void BM_BarePtyAgainstLrzsz(benchmark::State &state)
{
    QTemporaryDir source;
    const QString file =
        randomFile(source.filePath("ten.bin"),
                   qEnvironmentVariableIntValue("BRENVALE_BENCH_BARE_KB"), BareFileBytes, 43);
    const QString name = QFileInfo(file).fileName();
    struct Kind
    {
        const char *label;
        std::function<BareRun()> run;
        QList<double> times;
        QList<double> cpu;
    };
    QList<Kind> kinds = {
        {"sb_to_rb", [&] { return toolsBare("sb", "rb", file, name); }, {}, {}},
        {"ours_to_rb",
         [&] { return oursToToolBare(ModemState::YMODEM, "rb", file, name); },
         {},
         {}},
        {"sx_to_rx", [&] { return toolsBare("sx", "rx", file, "out.bin"); }, {}, {}},
        {"ours_to_rx",
         [&] { return oursToToolBare(ModemState::XMODEM1K, "rx", file, "out.bin"); },
         {},
         {}},
        {"sb_to_ours", [&] { return sbToOursBare(file); }, {}, {}},
    };
    int wrong = 0;
    const int rounds = qEnvironmentVariableIntValue("BRENVALE_BENCH_BARE_ROUNDS");
    // BRENVALE_BENCH_BARE_ONLY names the kinds to run, separated by commas (for a profiler).
    const QString only = qEnvironmentVariable("BRENVALE_BENCH_BARE_ONLY");
    for (auto _ : state) {
        for (int round = 0; round < (rounds > 0 ? rounds : BareRounds); ++round) {
            for (Kind &kind : kinds) {
                if (!only.isEmpty() &&
                    !only.split(QLatin1Char(',')).contains(QLatin1String(kind.label)))
                    continue;
                const BareRun r = kind.run();
                kind.times.append(r.seconds);
                kind.cpu.append(r.cpu);
                wrong += r.same ? 0 : 1;
                std::fprintf(stderr, "bare round %d, %s: %.2f s, cpu %.2f s%s\n", round + 1,
                             kind.label, r.seconds, r.cpu, r.same ? "" : " (file differs)");
            }
        }
    }
    for (const Kind &kind : kinds) {
        if (kind.times.isEmpty())
            continue;
        const std::string label = kind.label;
        state.counters[label + "_s"] = median(kind.times);
        state.counters[label + "_best_s"] = *std::min_element(kind.times.begin(), kind.times.end());
        state.counters[label + "_worst_s"] =
            *std::max_element(kind.times.begin(), kind.times.end());
        state.counters[label + "_cpu_s"] = median(kind.cpu);
    }
    const auto ratio = [&](int ours, int tools) {
        if (kinds[ours].times.isEmpty() || kinds[tools].times.isEmpty())
            return 0.0;
        return median(kinds[ours].times) /
               *std::min_element(kinds[tools].times.begin(), kinds[tools].times.end());
    };
    state.counters["ymodem_send_to_best_lrzsz"] = ratio(1, 0);
    state.counters["xmodem1k_send_to_best_lrzsz"] = ratio(3, 2);
    state.counters["ymodem_receive_to_best_lrzsz"] = ratio(4, 0);
    state.counters["wrong"] = wrong;
}

// --- Over a socat pty pair: two ptys joined by socat, as a user tries a transfer without
// hardware. ---
//
// The relay's two hops usually give rx and rb the moment they need to empty their input after an
// answer, but not always: a sender's block that wins that race is thrown away and the receiver
// asks again only after its time-out of seconds. A tool run that took that much longer than the
// fastest of its kind had such a time-out; the tools' figures are those of the runs without one.
// Ours recovers from a lost block by itself, and its figure counts every run.

constexpr int PairFileBytes = 10 << 20;
constexpr int PairRounds = 5;
// A tool run this much slower than the fastest of its kind waited out a receiver's time-out
// (rx's is six seconds).

// Two lrzsz tools on the pair: sender on a, receiver on b.
BareRun toolsOnPair(const QString &sender, const QString &receiver, const QString &file,
                    const QString &received)
{
    SocatPair pair;
    QTemporaryDir target;
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer clock;
    clock.start();
    auto rx = startOnEnd(receiver, receiverArguments(receiver, received), target.path(), pair.b);
    TimedTool timed;
    auto tx = startOnEnd("/usr/bin/time", timed.command(sender, {"-k", "-b", "-q", file}),
                         QDir::tempPath(), pair.a);
    turnUntil([&] { return rx->state() == QProcess::NotRunning; });
    const double seconds = clock.nsecsElapsed() / 1e9;
    // sx and sb may wait on in a read after the receiver has left: the pair's end goes, which
    // ends them (the time of that wait is theirs, not the transfer's).
    pair.socat.terminate();
    turnUntil([&] { return tx->state() == QProcess::NotRunning || clock.elapsed() > 60000; });
    stop(*tx);
    return {seconds, cpuSeconds(RUSAGE_CHILDREN) - cpuBefore,
            samePadded(file, target.filePath(received)), timed.cpu()};
}

// Ours on end a of a fresh pair, as a window's connection opens a custom port.
struct PairEnd
{
    SocatPair pair;
    QTemporaryDir target;
    DataConnection connection;
    PairEnd()
    {
        connection.setDevice(pair.a);
        connection.setBaudRate(115200);
        connection.Connect();
    }
};

BareRun oursToToolOnPair(int mode, const QString &tool, const QString &file,
                         const QString &received)
{
    PairEnd end;
    QElapsedTimer clock;
    clock.start();
    auto peer = startOnEnd(tool, receiverArguments(tool, received), end.target.path(), end.pair.b);
    // From here: starting the tool (a fork of this big process) is the bench's work, not ours.
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    multiModem ours(&end.connection, mode, 16, 20);
    ours.Send({file});
    turnUntil([&] { return peer->state() == QProcess::NotRunning; });
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    // The tool may have left without its last answer (rx empties its line as it goes): ours
    // would wait for it until its time-out.
    ours.Cancel = true;
    turnUntil([&] { return !ours.isRunning(); });
    reportTrouble(ours.Log);
    return {seconds, cpu, samePadded(file, end.target.filePath(received))};
}

BareRun toolToOursOnPair(int mode, const QString &tool, const QString &file)
{
    PairEnd end;
    const bool batch = mode == ModemState::YMODEM;
    const QString received = end.target.filePath(batch ? QFileInfo(file).fileName() : "in.bin");
    QElapsedTimer clock;
    clock.start();
    auto peer = startOnEnd(tool, {"-k", "-b", "-q", file}, QDir::tempPath(), end.pair.b);
    const double cpuBefore = cpuSeconds(RUSAGE_SELF); // after the tool's start, as above
    multiModem ours(&end.connection, mode, 16, 20);
    ours.Receive(batch ? end.target.path() : received);
    turnUntil([&] { return !ours.isRunning(); });
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    stop(*peer);
    reportTrouble(ours.Log);
    return {seconds, cpu, batch ? sameFile(file, received) : samePadded(file, received)};
}

void reportPairKinds(benchmark::State &state, const QList<PairKind> &kinds)
{
    for (const PairKind &kind : kinds) {
        if (kind.times.isEmpty())
            continue;
        const std::string label = kind.label;
        const QList<double> kept = withoutTimeOut(kind.times, kind.tools);
        state.counters[label + "_s"] = median(kept);
        state.counters[label + "_best_s"] = *std::min_element(kind.times.begin(), kind.times.end());
        state.counters[label + "_worst_s"] =
            *std::max_element(kind.times.begin(), kind.times.end());
        state.counters[label + "_cpu_s"] = median(kind.cpu);
        if (!kind.senderCpu.isEmpty())
            state.counters[label + "_sender_cpu_s"] = median(kind.senderCpu);
        if (kind.tools)
            state.counters[label + "_timeouts"] = kind.times.size() - kept.size();
    }
    // Our sends' CPU (this process) over the sending tool's alone.
    const auto cpuRatio = [&](int ours, int tools) {
        if (kinds[ours].cpu.isEmpty() || kinds[tools].senderCpu.isEmpty())
            return 0.0;
        return median(kinds[ours].cpu) / median(kinds[tools].senderCpu);
    };
    state.counters["xmodem1k_send_cpu_ratio"] = cpuRatio(1, 0);
    state.counters["ymodem_send_cpu_ratio"] = cpuRatio(3, 2);
    const auto ratio = [&](int ours, int tools) {
        const QList<double> reference = withoutTimeOut(kinds[tools].times, true);
        if (kinds[ours].times.isEmpty() || reference.isEmpty())
            return 0.0;
        return median(kinds[ours].times) / median(reference);
    };
    state.counters["xmodem1k_send_ratio"] = ratio(1, 0);
    state.counters["ymodem_send_ratio"] = ratio(3, 2);
    state.counters["xmodem1k_receive_ratio"] = ratio(4, 0);
    state.counters["ymodem_receive_ratio"] = ratio(5, 2);
}

// XMODEM-1K and YMODEM sends of 10 MB to rx and rb over a socat pair, the tools doing the same
// in turn, and receives from sx and sb: every kind takes its turn, round after round. Counters:
// medians (the tools' over their runs without a time-out), best and worst runs, CPU seconds until
// the receiver has the file (ours: this process once the tool has started; the tools': both
// tools), and our medians over the tools'.
// BRENVALE_BENCH_PAIR_KB, BRENVALE_BENCH_PAIR_ROUNDS and BRENVALE_BENCH_PAIR_ONLY (kinds
// separated by commas) set size, rounds and kinds.
void BM_SocatPairAgainstLrzsz(benchmark::State &state)
{
    QTemporaryDir source;
    const QString file =
        randomFile(source.filePath("pair.bin"),
                   qEnvironmentVariableIntValue("BRENVALE_BENCH_PAIR_KB"), PairFileBytes, 44);
    const QString name = QFileInfo(file).fileName();
    QList<PairKind> kinds = {
        {"sx_to_rx", true, [&] { return toolsOnPair("sx", "rx", file, "out.bin"); }, {}, {}},
        {"ours_to_rx",
         false,
         [&] { return oursToToolOnPair(ModemState::XMODEM1K, "rx", file, "out.bin"); },
         {},
         {}},
        {"sb_to_rb", true, [&] { return toolsOnPair("sb", "rb", file, name); }, {}, {}},
        {"ours_to_rb",
         false,
         [&] { return oursToToolOnPair(ModemState::YMODEM, "rb", file, name); },
         {},
         {}},
        {"sx_to_ours",
         false,
         [&] { return toolToOursOnPair(ModemState::XMODEM1K, "sx", file); },
         {},
         {}},
        {"sb_to_ours",
         false,
         [&] { return toolToOursOnPair(ModemState::YMODEM, "sb", file); },
         {},
         {}},
    };
    int wrong = 0;
    const int rounds = qEnvironmentVariableIntValue("BRENVALE_BENCH_PAIR_ROUNDS");
    const QStringList only = qEnvironmentVariable("BRENVALE_BENCH_PAIR_ONLY")
                                 .split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (auto _ : state) {
        for (int round = 0; round < (rounds > 0 ? rounds : PairRounds); ++round) {
            for (PairKind &kind : kinds) {
                if (!only.isEmpty() && !only.contains(QLatin1String(kind.label)))
                    continue;
                const BareRun r = kind.run();
                kind.times.append(r.seconds);
                kind.cpu.append(r.cpu);
                if (r.senderCpu >= 0)
                    kind.senderCpu.append(r.senderCpu);
                wrong += r.same ? 0 : 1;
                std::fprintf(stderr, "pair round %d, %s: %.2f s, cpu %.2f s%s%s\n", round + 1,
                             kind.label, r.seconds, r.cpu,
                             r.senderCpu >= 0
                                 ? qPrintable(QString::asprintf(" (sender %.2f s)", r.senderCpu))
                                 : "",
                             r.same ? "" : " (file differs)");
            }
        }
    }
    reportPairKinds(state, kinds);
    state.counters["wrong"] = wrong;
}

// --- CPU on a serial line at 115200 baud: 11,520 bytes a second, so the line sets the time and
// what a transfer costs beside it is its wake-ups. ---

constexpr int SlowLineBaud = 115200;
constexpr int SlowLineFileBytes = 512 << 10;
constexpr int SlowLineRounds = 3;
// The bench's own look at the transfer's end, rare enough to cost nothing beside it.
constexpr int SlowLookMs = 100;
// How long sx is given to leave after rx has: an EOT answered at once ends it in a moment.
constexpr int SxEndMs = 5000;

// CPU seconds of sx alone, and the transfer's seconds.
BareRun sxOnSlowLine(const QString &file)
{
    Line line(SlowLineBaud);
    QTemporaryDir target;
    TimedTool timed;
    QElapsedTimer clock;
    clock.start();
    auto rx = startTool("rx", receiverArguments("rx", "out.bin"), target.path(), line.b.slave);
    auto sx = startTool("/usr/bin/time", timed.command("sx", {"-k", "-b", "-q", file}),
                        QDir::tempPath(), line.a.slave);
    turnUntil([&] { return rx->state() == QProcess::NotRunning; }, SlowLookMs);
    const double seconds = clock.nsecsElapsed() / 1e9;
    // rx may leave with its last answer unsent: sx then sends EOT again for minutes. Its CPU by
    // then is that of the transfer; what follows would only be its retries.
    QElapsedTimer after;
    after.start();
    turnUntil([&] { return sx->state() == QProcess::NotRunning || after.elapsed() > SxEndMs; },
              SlowLookMs);
    if (sx->state() != QProcess::NotRunning) {
        // SIGINT ends sx; time ignores it and still writes what sx spent.
        ::kill(-pid_t(sx->processId()), SIGINT);
        sx->waitForFinished(5000);
    }
    stop(*sx);
    return {seconds, timed.cpu(), samePadded(file, target.filePath("out.bin")), timed.cpu()};
}

// CPU seconds of this process but the line's wires, until rx has the file.
BareRun oursOnSlowLine(const QString &file)
{
    Line line(SlowLineBaud);
    QTemporaryDir target;
    DataConnection connection;
    connection.setDevice(line.a.path);
    connection.setBaudRate(SlowLineBaud);
    connection.Connect();
    QElapsedTimer clock;
    clock.start();
    auto rx = startTool("rx", receiverArguments("rx", "out.bin"), target.path(), line.b.slave);
    // From here: starting rx (a fork of this big process) is the bench's work, not ours.
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    multiModem ours(&connection, ModemState::XMODEM1K, 16, 20);
    ours.Send({file});
    turnUntil([&] { return rx->state() == QProcess::NotRunning; }, SlowLookMs);
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore - line.finish();
    ours.Cancel = true;
    turnUntil([&] { return !ours.isRunning(); });
    reportTrouble(ours.Log);
    return {seconds, cpu, samePadded(file, target.filePath("out.bin"))};
}

// XMODEM-1K to rx over a line at 115200 baud, ours and sx in turns. Counters: each one's CPU as
// a share of one core over the transfer (ours: this process without the line's relay; sx: the
// tool alone), and ours over sx's. BRENVALE_BENCH_SLOW_KB and BRENVALE_BENCH_SLOW_ROUNDS set size
// and rounds.
void BM_SlowLineCpu(benchmark::State &state)
{
    QTemporaryDir source;
    const QString file =
        randomFile(source.filePath("slow.bin"),
                   qEnvironmentVariableIntValue("BRENVALE_BENCH_SLOW_KB"), SlowLineFileBytes, 46);
    const int rounds = qEnvironmentVariableIntValue("BRENVALE_BENCH_SLOW_ROUNDS");
    QList<double> sxShare, oursShare;
    int wrong = 0;
    for (auto _ : state) {
        for (int round = 0; round < (rounds > 0 ? rounds : SlowLineRounds); ++round) {
            for (const bool tool : {true, false}) {
                const BareRun r = tool ? sxOnSlowLine(file) : oursOnSlowLine(file);
                const double share = r.seconds > 0 ? 100 * r.cpu / r.seconds : 0;
                (tool ? sxShare : oursShare).append(share);
                wrong += r.same ? 0 : 1;
                std::fprintf(stderr,
                             "slow line round %d, %s: %.2f s, cpu %.3f s, %.3f %% of a "
                             "core%s\n",
                             round + 1, tool ? "sx_to_rx" : "ours_to_rx", r.seconds, r.cpu, share,
                             r.same ? "" : " (file differs)");
            }
        }
    }
    state.counters["sx_cpu_percent"] = median(sxShare);
    state.counters["ours_cpu_percent"] = median(oursShare);
    state.counters["cpu_ratio"] = median(sxShare) > 0 ? median(oursShare) / median(sxShare) : 0;
    state.counters["wrong"] = wrong;
}

} // namespace

using TransferNoise::BM_NoiseAgainstLrzsz;
using TransferWindows::BM_WindowsDuringTransfers;

BENCHMARK(BM_SocatPairAgainstLrzsz)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_YmodemAgainstLrzsz)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_BarePtyAgainstLrzsz)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_WindowsDuringTransfers)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_NoiseAgainstLrzsz)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SlowLineCpu)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

int main(int argc, char **argv)
{
    Bench::useDefaultPlatform();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
