#pragma once

// Transfers from a window of the program over a socat pair, against the lrzsz tools doing the
// same in the same run, while a second window takes typed keys and a remote-control client
// pings: how long the transfers take, and how long keys and pings wait meanwhile. During the
// tools' runs the program is idle, which gives the delays to compare with.
#include "BenchSupport.h"
#include "ServerBench.h"
#include "TransferBench.h"

#include "automation/ScriptEngine.h"
#include "controls/NewEditField.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowTransfer.h"
#include "transfer/ModemState.h"

#include <QInputDevice>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace TransferWindows {

using namespace TransferBench;
using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A key typed into a window every 20 ms (timed until its byte reaches the window's pty) and a
// remote-control ping every 10 ms (timed until its answer is in), each on a thread of its own.
class Probes
{
public:
    Probes(QWidget *keyTarget, int keyMaster, int remotePort)
        : m_keyboard(QInputDevice::primaryKeyboard())
        , m_target(keyTarget)
        , m_master(keyMaster)
        , m_remote(ServerBench::connectTo(remotePort))
        , m_typist([this] { type(); })
        , m_pinger([this] { ping(); })
    {}
    ~Probes()
    {
        m_stop = true;
        // The pinger may wait for an answer that only a turning event loop would give.
        ::shutdown(m_remote, SHUT_RDWR);
        m_typist.join();
        m_pinger.join();
        ::close(m_remote);
    }
    // The delays since the last call.
    QList<double> takeKeys() { return take(m_keys); }
    QList<double> takePings() { return take(m_pings); }
    // From now on: what came before (opening the line) is not the transfer's.
    void restart()
    {
        takeKeys();
        takePings();
    }

private:
    QList<double> take(QList<double> &values)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return std::exchange(values, {});
    }
    void add(QList<double> &values, double ms)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        values.append(ms);
    }
    void type()
    {
        char got[256];
        while (!m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const auto typed = Clock::now();
            QCoreApplication::postEvent(
                m_target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 0, 0, 0,
                                        QStringLiteral("a"), false, 1, m_keyboard));
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 2000) > 0 && ::read(m_master, got, sizeof got) > 0)
                add(m_keys, msSince(typed));
        }
    }
    void ping()
    {
        const char frame[6] = {0x1F, 0, 0, 1, 0, 0};
        char answer[6];
        while (!m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const auto sent = Clock::now();
            if (::write(m_remote, frame, 6) != 6 || !ServerBench::readExactly(m_remote, answer, 6))
                return;
            add(m_pings, msSince(sent));
        }
    }

    const QInputDevice *m_keyboard;
    QWidget *m_target;
    int m_master;
    int m_remote;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    QList<double> m_keys;
    QList<double> m_pings;
    std::thread m_typist;
    std::thread m_pinger;
};

struct Outcome
{
    double seconds = 0; // until the receiving end had the whole file
    double endLag = -1; // a send's: from the tool's end to the window's result
    bool same = false;
    // Keys typed while the window set the transfer up (its progress window opening), before the
    // first block: counted apart from those during the transfer.
    QList<double> startKeys;
};

// The program: the application with its remote-control server, the window that transfers and
// the window that takes the keys.
class Program
{
public:
    Program()
    {
        app().mScriptEngine = std::make_unique<ScriptEngine>();
        app().Pref_RemoteSocketEnable = true;
        app().Pref_RemoteSocketPort = ServerBench::freePort();
        app().InitializeRemoteSocket();
        m_setup.listPorts({m_keys.path});
        m_typed = new winTerm;
        m_typed->core().settings().connection.PortName = m_keys.path;
        m_typed->show();
        m_typed->connection().DoConnect();
        m_transfer = new winTerm;
        m_transfer->show();
    }
    ~Program()
    {
        Bench::AppSetup::closeWindow(m_transfer);
        Bench::AppSetup::closeWindow(m_typed);
    }
    App &app() { return m_setup.app(); }
    QWidget *keyTarget() const { return m_typed->txtDataWrap(); }
    int keyMaster() const { return m_keys.master; }
    int remotePort() { return app().Pref_RemoteSocketPort; }

    // The transferring window on the pair's end a.
    bool connect(const QString &end)
    {
        m_setup.listPorts({m_keys.path, end});
        m_transfer->core().settings().connection.PortName = end;
        m_transfer->connection().DoConnect();
        return m_transfer->core().link().PortOpen;
    }
    void disconnect() { m_transfer->connection().DoDisconnect(); }
    winTerm &window() { return *m_transfer; }

private:
    Bench::AppSetup m_setup;
    Bench::Pty m_keys;
    winTerm *m_typed = nullptr;
    winTerm *m_transfer = nullptr;
};

// Waits for the window's transfer to give its result, at most limitMs.
inline bool resultWithin(winTerm &window, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    turnUntil([&] { return !window.transfer().transferActive() || clock.elapsed() > limitMs; });
    return !window.transfer().transferActive();
}

// Turns the event loop until the window's transfer has reached its blocks (or has ended), and
// starts the probes' count there; what they measured until then is the set-up's.
inline QList<double> transferUnderWay(winTerm &window, Probes &probes)
{
    QElapsedTimer clock;
    clock.start();
    turnUntil([&] {
        return !window.transfer().transferActive() ||
               window.transfer().FileXferStatus() == ModemState::Transferring ||
               clock.elapsed() > 60000;
    });
    const QList<double> keys = probes.takeKeys();
    probes.restart();
    return keys;
}

inline Outcome windowSends(Program &program, Probes &probes, int mode, const QString &tool,
                           const QString &file, const QString &received, const QString &folder)
{
    SocatPair pair(folder);
    QTemporaryDir target;
    Outcome outcome;
    if (!program.connect(pair.a))
        return outcome;
    QElapsedTimer clock;
    clock.start();
    auto peer = startOnEnd(tool, receiverArguments(tool, received), target.path(), pair.b);
    probes.restart();
    program.window().transfer().SendFiles({file}, mode);
    outcome.startKeys = transferUnderWay(program.window(), probes);
    turnUntil([&] { return peer->state() == QProcess::NotRunning; });
    outcome.seconds = clock.nsecsElapsed() / 1e9;
    if (resultWithin(program.window(), 60000))
        outcome.endLag = clock.nsecsElapsed() / 1e9 - outcome.seconds;
    program.disconnect();
    outcome.same = samePadded(file, target.filePath(received));
    return outcome;
}

inline Outcome windowReceives(Program &program, Probes &probes, int mode, const QString &tool,
                              const QString &file, const QString &folder)
{
    SocatPair pair(folder);
    QTemporaryDir target;
    Outcome outcome;
    if (!program.connect(pair.a))
        return outcome;
    const bool batch = mode == ModemState::YMODEM;
    const QString received = target.filePath(batch ? QFileInfo(file).fileName() : "in.bin");
    QElapsedTimer clock;
    clock.start();
    auto peer = startOnEnd(tool, {"-k", "-b", "-q", file}, QDir::tempPath(), pair.b);
    probes.restart();
    program.window().transfer().ReceiveFiles(batch ? target.path() : received, mode);
    outcome.startKeys = transferUnderWay(program.window(), probes);
    resultWithin(program.window(), 120000);
    outcome.seconds = clock.nsecsElapsed() / 1e9;
    stop(*peer);
    program.disconnect();
    outcome.same = batch ? sameFile(file, received) : samePadded(file, received);
    return outcome;
}

inline Outcome toolsOnly(Probes &probes, const QString &sender, const QString &receiver,
                         const QString &file, const QString &received)
{
    SocatPair pair;
    QTemporaryDir target;
    QElapsedTimer clock;
    clock.start();
    auto rx = startOnEnd(receiver, receiverArguments(receiver, received), target.path(), pair.b);
    probes.restart();
    auto tx = startOnEnd(sender, {"-k", "-b", "-q", file}, QDir::tempPath(), pair.a);
    turnUntil([&] { return rx->state() == QProcess::NotRunning; });
    Outcome outcome;
    outcome.seconds = clock.nsecsElapsed() / 1e9;
    stop(*tx);
    outcome.same = samePadded(file, target.filePath(received));
    return outcome;
}

struct Kind
{
    const char *label;
    bool tools;
    std::function<Outcome()> run;
    QList<double> times;
    QList<double> endLags;
    QList<double> keys;
    QList<double> pings;
    QList<double> startKeys;
};

inline void report(benchmark::State &state, const QList<Kind> &kinds)
{
    for (const Kind &kind : kinds) {
        if (kind.times.isEmpty())
            continue;
        const std::string label = kind.label;
        state.counters[label + "_s"] = median(withoutTimeOut(kind.times, kind.tools));
        state.counters[label + "_worst_s"] =
            *std::max_element(kind.times.begin(), kind.times.end());
        state.counters[label + "_key_p50_ms"] = percentile(kind.keys, 0.5);
        state.counters[label + "_key_p99_ms"] = percentile(kind.keys, 0.99);
        state.counters[label + "_ping_p50_ms"] = percentile(kind.pings, 0.5);
        state.counters[label + "_ping_p99_ms"] = percentile(kind.pings, 0.99);
        if (!kind.startKeys.isEmpty())
            state.counters[label + "_start_key_max_ms"] =
                *std::max_element(kind.startKeys.begin(), kind.startKeys.end());
        if (!kind.endLags.isEmpty())
            state.counters[label + "_end_lag_max_s"] =
                *std::max_element(kind.endLags.begin(), kind.endLags.end());
    }
    const auto ratio = [&](int ours, int tools) {
        const QList<double> reference = withoutTimeOut(kinds[tools].times, true);
        return reference.isEmpty() ? 0.0 : median(kinds[ours].times) / median(reference);
    };
    state.counters["xmodem1k_send_ratio"] = ratio(1, 0);
    state.counters["ymodem_send_ratio"] = ratio(3, 2);
    state.counters["xmodem1k_receive_ratio"] = ratio(4, 0);
    state.counters["ymodem_receive_ratio"] = ratio(5, 2);
}

// Every kind takes its turn round after round. BRENVALE_BENCH_WINDOWS_KB, _ROUNDS and _ONLY (kinds
// separated by commas) set size, rounds and kinds.
inline void BM_WindowsDuringTransfers(benchmark::State &state)
{
    QTemporaryDir source;
    const QString file =
        randomFile(source.filePath("windows.bin"),
                   qEnvironmentVariableIntValue("BRENVALE_BENCH_WINDOWS_KB"), 10 << 20, 45);
    const QString name = QFileInfo(file).fileName();
    QTemporaryDir links;
    Program program;
    Probes probes(program.keyTarget(), program.keyMaster(), program.remotePort());
    const QString folder = links.path();
    QList<Kind> kinds = {
        {"sx_to_rx", true, [&] { return toolsOnly(probes, "sx", "rx", file, "out.bin"); }},
        {"window_to_rx", false,
         [&] {
             return windowSends(program, probes, ModemState::XMODEM1K, "rx", file, "out.bin",
                                folder);
         }},
        {"sb_to_rb", true, [&] { return toolsOnly(probes, "sb", "rb", file, name); }},
        {"window_to_rb", false,
         [&] {
             return windowSends(program, probes, ModemState::YMODEM, "rb", file, name, folder);
         }},
        {"sx_to_window", false,
         [&] { return windowReceives(program, probes, ModemState::XMODEM1K, "sx", file, folder); }},
        {"sb_to_window", false,
         [&] { return windowReceives(program, probes, ModemState::YMODEM, "sb", file, folder); }},
    };
    int wrong = 0;
    const int rounds = qEnvironmentVariableIntValue("BRENVALE_BENCH_WINDOWS_ROUNDS");
    const QStringList only = qEnvironmentVariable("BRENVALE_BENCH_WINDOWS_ONLY")
                                 .split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (auto _ : state) {
        for (int round = 0; round < (rounds > 0 ? rounds : 10); ++round) {
            for (Kind &kind : kinds) {
                if (!only.isEmpty() && !only.contains(QLatin1String(kind.label)))
                    continue;
                const Outcome r = kind.run();
                const QList<double> keys = probes.takeKeys();
                const QList<double> pings = probes.takePings();
                kind.times.append(r.seconds);
                if (r.endLag >= 0)
                    kind.endLags.append(r.endLag);
                kind.keys += keys;
                kind.startKeys += r.startKeys;
                kind.pings += pings;
                wrong += r.same ? 0 : 1;
                std::fprintf(stderr,
                             "windows round %d, %s: %.2f s%s, keys p50 %.1f ms p99 %.1f ms, pings "
                             "p50 %.1f ms p99 %.1f ms%s\n",
                             round + 1, kind.label, r.seconds,
                             r.endLag >= 0
                                 ? qPrintable(QString::asprintf(" (result %.2f s later)", r.endLag))
                                 : "",
                             percentile(keys, 0.5), percentile(keys, 0.99), percentile(pings, 0.5),
                             percentile(pings, 0.99), r.same ? "" : " (file differs)");
            }
        }
    }
    report(state, kinds);
    state.counters["wrong"] = wrong;
}

} // namespace TransferWindows
