/*
 * Times file transfers over a line that injects random bytes, and checks that the file arrives
 * intact. Each run builds a NoisyLine, whose relay thread carries bytes between two ptys, puts the
 * sending side on one and the receiving side on the other, and turns the event loop until the
 * receiving side ends or the limit passes. A run gives its seconds, its number of noise bursts and
 * whether the file matched. The benchmark takes the six kinds of run in turn, round after round,
 * and sets the medians of ours against those of the tools.
 */
#pragma once

// Transfers through a noisy line: ours against the lrzsz tools, each kind taking its turn.
#include "TransferBench.h"

#include "connection/DataConnection.h"
#include "transfer/multiModem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace TransferNoise {

using namespace TransferBench;

// --- Line noise: a relay between two ptys puts 24 random bytes before a tenth of the receiver's
// ACKs and before a tenth of the blocks (that noise goes to the receiver as its ACK goes to the
// sender, so it comes just before the next block). CAN is left out of the noise: two of them in a
// row are a cancel, for the tools as for ours. ---

class NoisyRelay
{
public:
    // The masters of the sender's and the receiver's pty.
    NoisyRelay(int sender, int receiver, quint32 seed)
        : m_sender(sender)
        , m_receiver(receiver)
        , m_random(seed)
        , m_thread([this] { carry(); })
    {}
    // The flag has to be set before the join, since carry() ends only when it sees it.
    ~NoisyRelay()
    {
        m_stop = true;
        m_thread.join();
    }
    int bursts() const { return m_bursts; }

private:
    // Returns only when all bytes are written: a write that takes nothing is tried again after 1
    // ms, so nothing is dropped or reordered. Meanwhile the relay's one thread carries nothing in
    // either direction.
    static void writeAll(int fd, const QByteArray &bytes)
    {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Each call counts as one burst, and a CAN (0x18) is drawn again until it is some other byte.
    QByteArray noise()
    {
        ++m_bursts;
        QByteArray bytes(24, Qt::Uninitialized);
        for (char &b : bytes) {
            do
                b = char(m_random.bounded(256));
            while (b == 0x18);
        }
        return bytes;
    }
    // Goes byte by byte so that a burst lands exactly before its ACK, with all earlier bytes
    // already passed on. An ACK is known by its value alone. Numbers are drawn only for ACKs, so
    // the same seed and the same receiver bytes give the same noise.
    void fromReceiver(const QByteArray &bytes)
    {
        for (const char b : bytes) {
            if (b == 0x06 && m_random.bounded(10) == 0)
                writeAll(m_receiver, noise());
            // A second, independent draw: about one ACK in a hundred sets off both bursts. A file
            // of 1 MB in 1 KiB blocks has 1024 block ACKs, so about 205 bursts, and more with
            // repeated blocks.
            if (b == 0x06 && m_random.bounded(10) == 0)
                writeAll(m_sender, noise());
            writeAll(m_sender, QByteArray(1, b));
        }
    }
    void carry()
    {
        char bytes[4096];
        while (!m_stop) {
            pollfd p[2] = {{m_sender, POLLIN, 0}, {m_receiver, POLLIN, 0}};
            // An idle relay looks at m_stop again after at most 20 ms, which bounds the
            // destructor's wait for it.
            if (::poll(p, 2, 20) <= 0)
                continue;
            if (p[0].revents & POLLIN) {
                const ssize_t n = ::read(m_sender, bytes, sizeof bytes);
                if (n > 0)
                    writeAll(m_receiver, QByteArray(bytes, n));
            }
            if (p[1].revents & POLLIN) {
                const ssize_t n = ::read(m_receiver, bytes, sizeof bytes);
                if (n > 0)
                    fromReceiver(QByteArray(bytes, n));
            }
            // A hung-up end makes poll return at once, so without this pause the loop would spin.
            // It does not end the relay, and bytes that came with the hang-up have been read
            // above.
            if ((p[0].revents | p[1].revents) & (POLLHUP | POLLERR))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    const int m_sender;
    const int m_receiver;
    // Used by the relay's thread alone once that runs, so it needs no lock.
    QRandomGenerator m_random;
    // Atomic because the bench reads it while the relay may still be counting.
    std::atomic<int> m_bursts{0};
    std::atomic<bool> m_stop{false};
    // Declared last: the thread starts in the constructor and uses the members above at once, so
    // they must be initialized before it.
    std::thread m_thread;
};

// The limit of one noisy run: the tools may wait out many time-outs.
constexpr int NoisyRunLimitMs = 300000;

// The relay stands after the ptys so that it is built from open masters and, on destruction, is
// joined before they go.
struct NoisyLine
{
    Pty sender;
    Pty receiver;
    NoisyRelay relay;
    explicit NoisyLine(quint32 seed)
        : relay(sender.master, receiver.master, seed)
    {}
};

// The receiver is started first, and the clock covers the start of both tools. The received name
// is relative to the target folder: rx is told it, while rb takes it from the sender, so the
// caller must pass the sent file's own name there.
inline BareRun toolsThroughNoise(const QString &tx, const QString &rx, const QString &file,
                                 const QString &received, quint32 seed)
{
    NoisyLine line(seed);
    QTemporaryDir target;
    QElapsedTimer clock;
    clock.start();
    auto receiver =
        startTool(rx, receiverArguments(rx, received), target.path(), line.receiver.slave);
    auto sender = startTool(tx, {"-k", "-b", "-q", file}, QDir::tempPath(), line.sender.slave);
    turnUntil([&] {
        return receiver->state() == QProcess::NotRunning || clock.elapsed() > NoisyRunLimitMs;
    });
    const double seconds = clock.nsecsElapsed() / 1e9;
    // The sender may still be waiting for an answer, and after the limit the receiver may still
    // run; both are ended before the file is compared.
    stop(*sender);
    stop(*receiver);
    return {seconds, double(line.relay.bursts()), samePadded(file, target.filePath(received))};
}

// The time stops at the receiving tool's exit, as in toolsThroughNoise, though our sender may
// still be finishing then.
inline BareRun oursThroughNoise(int mode, const QString &tool, const QString &file,
                                const QString &received, quint32 seed)
{
    NoisyLine line(seed);
    QTemporaryDir target;
    DataConnection connection;
    connection.setDevice(line.sender.path);
    connection.setBaudRate(115200);
    connection.Connect();
    QElapsedTimer clock;
    clock.start();
    auto peer =
        startTool(tool, receiverArguments(tool, received), target.path(), line.receiver.slave);
    multiModem ours(&connection, mode, 16, 20);
    ours.Send({file});
    turnUntil(
        [&] { return peer->state() == QProcess::NotRunning || clock.elapsed() > NoisyRunLimitMs; });
    const double seconds = clock.nsecsElapsed() / 1e9;
    // Lets our side end before its Log and Status are read. The same clock runs on, so this gives
    // up 330 s after the start, not 30 s after the receiver's exit.
    turnUntil([&] { return !ours.isRunning() || clock.elapsed() > NoisyRunLimitMs + 30000; });
    stop(*peer);
    reportTrouble(ours.Log);
    return {seconds, double(line.relay.bursts()),
            ours.Status > 0 && samePadded(file, target.filePath(received))};
}

inline BareRun toolThroughNoiseToOurs(int mode, const QString &tool, const QString &file,
                                      quint32 seed)
{
    NoisyLine line(seed);
    QTemporaryDir target;
    DataConnection connection;
    connection.setDevice(line.receiver.path);
    connection.setBaudRate(115200);
    connection.Connect();
    const bool batch = mode == ModemState::YMODEM;
    const QString received = target.filePath(batch ? QFileInfo(file).fileName() : "in.bin");
    QElapsedTimer clock;
    clock.start();
    auto peer = startTool(tool, {"-k", "-b", "-q", file}, QDir::tempPath(), line.sender.slave);
    multiModem ours(&connection, mode, 16, 20);
    ours.Receive(batch ? target.path() : received);
    // turnUntil looks once before it enters the loop, so Receive must already have made
    // isRunning() true.
    turnUntil([&] { return !ours.isRunning() || clock.elapsed() > NoisyRunLimitMs; });
    const double seconds = clock.nsecsElapsed() / 1e9;
    stop(*peer);
    reportTrouble(ours.Log);
    // YMODEM must give the exact file; XMODEM may leave padding after it.
    return {seconds, double(line.relay.bursts()),
            batch ? sameFile(file, received) : samePadded(file, received)};
}

// 1 MB through the noisy relay: sends and receives of ours against the tools' own transfers,
// round after round. Counters: median seconds (every run counts, the tools' too), the bursts of a
// run, and our medians over the tools'. BRENVALE_BENCH_NOISE_KB and BRENVALE_BENCH_NOISE_ROUNDS
// set size and rounds.
inline void BM_NoiseAgainstLrzsz(benchmark::State &state)
{
    QTemporaryDir source;
    const QString file =
        randomFile(source.filePath("noisy.bin"),
                   qEnvironmentVariableIntValue("BRENVALE_BENCH_NOISE_KB"), 1 << 20, 46);
    const QString name = QFileInfo(file).fileName();
    // Shared by all kinds and raised before each run, so no two runs get the same seed: the first
    // round takes 101 to 106, the second 107 to 112.
    quint32 seed = 100;
    // The ratios below pick kinds by their position here, so a new kind goes at the end or the
    // indices must change with it.
    QList<PairKind> kinds = {
        {"sx_to_rx", true, [&] { return toolsThroughNoise("sx", "rx", file, "out.bin", ++seed); }},
        {"ours_to_rx", false,
         [&] { return oursThroughNoise(ModemState::XMODEM1K, "rx", file, "out.bin", ++seed); }},
        {"sb_to_rb", true, [&] { return toolsThroughNoise("sb", "rb", file, name, ++seed); }},
        {"ours_to_rb", false,
         [&] { return oursThroughNoise(ModemState::YMODEM, "rb", file, name, ++seed); }},
        {"sx_to_ours", false,
         [&] { return toolThroughNoiseToOurs(ModemState::XMODEM1K, "sx", file, ++seed); }},
        {"sb_to_ours", false,
         [&] { return toolThroughNoiseToOurs(ModemState::YMODEM, "sb", file, ++seed); }},
    };
    int wrong = 0;
    const int rounds = qEnvironmentVariableIntValue("BRENVALE_BENCH_NOISE_ROUNDS");
    for (auto _ : state) {
        // Unset, zero or negative gives 3 rounds. Every kind runs once in each round, so a slow
        // spell of the machine is spread over the kinds.
        for (int round = 0; round < (rounds > 0 ? rounds : 3); ++round) {
            for (PairKind &kind : kinds) {
                const BareRun r = kind.run();
                kind.times.append(r.seconds);
                kind.cpu.append(r.cpu); // here: the bursts of noise
                wrong += r.same ? 0 : 1;
                std::fprintf(stderr, "noise round %d, %s: %.2f s, %.0f bursts%s\n", round + 1,
                             kind.label, r.seconds, r.cpu, r.same ? "" : " (file differs)");
            }
        }
    }
    for (const PairKind &kind : kinds) {
        const std::string label = kind.label;
        state.counters[label + "_s"] = median(kind.times);
        // Needs at least one run of each kind, which the fallback to 3 rounds provides.
        state.counters[label + "_worst_s"] =
            *std::max_element(kind.times.begin(), kind.times.end());
        state.counters[label + "_bursts"] = median(kind.cpu);
    }
    // Below 1 ours is faster: 12 s against the tools' 15 s gives 0.8.
    const auto ratio = [&](int ours, int tools) {
        return median(kinds[ours].times) / median(kinds[tools].times);
    };
    state.counters["xmodem1k_send_ratio"] = ratio(1, 0);
    state.counters["ymodem_send_ratio"] = ratio(3, 2);
    // Receives are held against the same tool-to-tool runs as the sends, since those have a tool
    // on both ends.
    state.counters["xmodem1k_receive_ratio"] = ratio(4, 0);
    state.counters["ymodem_receive_ratio"] = ratio(5, 2);
    state.counters["wrong"] = wrong;
}

} // namespace TransferNoise
