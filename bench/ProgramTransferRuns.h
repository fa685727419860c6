#pragma once

// One transfer as a user runs it and times it: the receiving side started first and waiting,
// the clock started with the sender's start (the lrzsz tool's, or the program's SendFiles
// request), and stopped at the receiving side's end: the receiving tool's exit, or the
// program's status turning to success once the file is there. The program's processor time is
// that of its whole process over the same interval; the tools' their own, from wait4.
#include "BenchLines.h"
#include "ProcessFigures.h"
#include "ProgramSession.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

namespace ProgramBench {

// How often the received file is looked at while ours receives: a stat, nothing for the
// program, and fine enough beside transfers of seconds.
constexpr int FileLookMs = 5;
// How often the program is asked about its transfer meanwhile: a failed one shows within a
// second. A call costs the program about 0.4 ms of processor time (it wakes its windows), so once
// a second is 0.04 % of a core beside the transfer's own.
constexpr int StatusLookMs = 1000;
// Once the received file is whole, how often the program is asked whether it is done.
constexpr int FinishLookMs = 10;
// The progress window is looked for this long after the start (it opens with the start, and the
// X server has shown it well before), and again as often until it is seen.
constexpr int WindowLookMs = 200;
// While a look is under way, how often the bench sees whether it has its answer.
constexpr int WindowAnswerMs = 50;
// A sending tool whose receiver has left gets this long to leave by itself before it is ended:
// its answer may never come (rx leaves without its last one reaching the line).
constexpr int ToolLingerMs = 2000;
// Our side ended its transfer without success: the receiving tool gets this long to leave.
constexpr int ReceiverGraceMs = 5000;
// A send of ours whose receiver has left ends within seconds by itself (its end repeated, then
// reported unconfirmed); one still running after this is ended by a reconnect.
constexpr int OursEndMs = 15000;

// What a run gave.
struct Outcome
{
    bool started = false;    // the program took the request (ours) or the tools started
    double seconds = 0;      // from the sender's start to the receiving side's end
    double cpu = -1;         // ours: the whole program; the tools': the sender's
    double receiverCpu = -1; // the tools': the receiving tool's
    bool finished = false;   // the receiving side ended with success within the limit
    bool whole = false;      // the received file is the sent one
    bool windowSeen = false; // ours: the progress window was open during the transfer
    bool endedByUs = false;  // ours: the transfer had to be ended with a reconnect
    // The retries the tool on the far side reported (the receiving tool's, or the sending
    // tool's when ours receives): each "Retry" it wrote. rx and rb empty their input right after
    // each answer, and a block that reaches them before that is lost and waited for until their
    // time-out (seconds): such a run says "Retry 0: TIMEOUT".
    int toolRetries = 0;
};

// The lrzsz tools' command lines, as a user types them. sb gets -k: without it, it sends blocks of
// 128 bytes, where the program's YMODEM sends blocks of 1 KiB as sx -k does.
struct Command
{
    QString program;
    QStringList arguments;
};

inline Command senderCommand(Protocol protocol, const QString &file)
{
    return protocol == XModem1K ? Command{QStringLiteral("sx"), {QStringLiteral("-k"), file}}
                                : Command{QStringLiteral("sb"), {QStringLiteral("-k"), file}};
}

inline Command receiverCommand(Protocol protocol)
{
    return protocol == XModem1K
               ? Command{QStringLiteral("rx"), {QStringLiteral("-c"), QStringLiteral("out.bin")}}
               : Command{QStringLiteral("rb"), {}};
}

// Where the receiving side puts the file in its folder: a batch keeps the sent name.
inline QString receivedPath(Protocol protocol, const QString &folder, const QString &sent)
{
    return folder + QLatin1Char('/') +
           (protocol == YModem ? QFileInfo(sent).fileName() : QStringLiteral("out.bin"));
}

inline QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The received file is the sent one; XMODEM keeps the padding of the last block (SUB bytes).
inline bool sameContents(Protocol protocol, const QByteArray &sent, const QString &received)
{
    const QByteArray got = contents(received);
    if (protocol == YModem)
        return got == sent;
    return got.startsWith(sent) &&
           got.mid(sent.size()).count(char(0x1A)) == got.size() - sent.size();
}

inline SpawnSetup onLine(const QString &dir, const QString &end, const QString &errors)
{
    SpawnSetup setup;
    setup.dir = dir;
    setup.in = setup.out = end;
    setup.err = errors;
    return setup;
}

// Looks for the progress window beside a run: first WindowLookMs after the start, then (ours)
// as often again until it is seen. A tools' run gets one look too, so that every run carries
// the same small load.
class WindowWatch
{
public:
    WindowWatch(const XServer &x, bool untilSeen)
        : m_x(x)
        , m_untilSeen(untilSeen)
        , m_next(Clock::now() + std::chrono::milliseconds(WindowLookMs))
    {}
    void tend()
    {
        if (m_look && m_look->done()) {
            m_seen = m_seen || m_look->found();
            m_look.reset();
            m_next = Clock::now() + std::chrono::milliseconds(WindowLookMs);
        }
        if (!m_look && !m_seen && (m_untilSeen || m_looks == 0) && Clock::now() >= m_next) {
            m_look = std::make_unique<WindowLook>(m_x, QStringLiteral("^File Transfer Progress"));
            ++m_looks;
        }
    }
    // How long the bench may wait before it tends the watch again.
    qint64 dueInMs() const
    {
        if (m_look)
            return WindowAnswerMs;
        if (m_seen || (!m_untilSeen && m_looks > 0))
            return std::numeric_limits<int>::max();
        return qMax<qint64>(msUntil(m_next), 0);
    }
    bool seen()
    {
        if (m_look)
            m_seen = m_seen || m_look->found();
        m_look.reset();
        return m_seen;
    }

private:
    const XServer &m_x;
    const bool m_untilSeen;
    Clock::time_point m_next;
    std::unique_ptr<WindowLook> m_look;
    int m_looks = 0;
    bool m_seen = false;
};

// Waits until waitEnd (given the longest it may wait) says the end has come, or the deadline
// has passed, tending the window watch meanwhile.
inline bool waitForEnd(const std::function<bool(qint64)> &waitEnd, Clock::time_point deadline,
                       WindowWatch &watch)
{
    for (;;) {
        watch.tend();
        const qint64 left = msUntil(deadline);
        if (left <= 0)
            return waitEnd(0);
        if (waitEnd(qMin(left, watch.dueInMs())))
            return true;
    }
}

inline int retriesIn(const QString &errors)
{
    return int(contents(errors).count("Retry"));
}

// The last two things a tool said, for a run that did not finish.
inline void reportTool(const char *what, const QString &errors)
{
    QList<QByteArray> lines;
    for (const QByteArray &line : contents(errors).replace('\r', '\n').split('\n')) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    std::fprintf(stderr, "  %s said: %s\n", what,
                 lines.mid(qMax<qsizetype>(lines.size() - 2, 0)).join(" | ").constData());
}

// The sending and the receiving tool on the two ends of a line.
inline Outcome toolsTransfer(const XServer &x, Protocol protocol, const QString &file,
                             const QByteArray &sent, const QString &senderEnd,
                             const QString &receiverEnd, int limitMs)
{
    QTemporaryDir target;
    const Command r = receiverCommand(protocol);
    const Command s = senderCommand(protocol, file);
    const QString rErrors = target.filePath(QStringLiteral("receiver.err"));
    const QString sErrors = target.filePath(QStringLiteral("sender.err"));
    Spawned receiver(r.program, r.arguments, onLine(target.path(), receiverEnd, rErrors));
    const Clock::time_point start = Clock::now();
    Spawned sender(s.program, s.arguments,
                   onLine(QFileInfo(file).absolutePath(), senderEnd, sErrors));
    WindowWatch watch(x, false);
    Outcome o;
    o.started = receiver.started() && sender.started();
    const bool ended = waitForEnd([&](qint64 ms) { return receiver.waitForExit(ms); },
                                  start + std::chrono::milliseconds(limitMs), watch);
    o.seconds = secondsSince(start);
    sender.waitForExit(ToolLingerMs);
    sender.stop();
    receiver.stop();
    watch.seen();
    o.cpu = sender.cpuSeconds();
    o.receiverCpu = receiver.cpuSeconds();
    o.finished = ended && receiver.exitCode() == 0;
    o.whole = sameContents(protocol, sent, receivedPath(protocol, target.path(), file));
    o.toolRetries = retriesIn(rErrors);
    if (!o.finished)
        reportTool(qPrintable(r.program), rErrors);
    return o;
}

// The boxes the program put up during a benchmark (answered into its log at once): a script's
// transfers end without one, so any here is worth a look.
inline void reportDialogs(const Program &program)
{
    const QString dialogs = program.dialogsTail().trimmed();
    std::fprintf(stderr, "the program's boxes: %s\n",
                 dialogs.isEmpty() ? "none" : qPrintable(dialogs.right(600)));
}

// After a run of ours: the transfer is left to end by itself, else ended with a reconnect, so
// that the next run finds the window free.
inline bool endOurs(Program &program, int waitMs)
{
    if (program.waitForTransferEnd(waitMs))
        return false;
    std::fprintf(stderr, "  the window's transfer did not end by itself: ended by a reconnect\n");
    program.reconnect();
    return true;
}

// The program sends to a receiving tool on the far end of its line.
inline Outcome oursSend(Program &program, const XServer &x, Protocol protocol, const QString &file,
                        const QByteArray &sent, const QString &receiverEnd, int limitMs)
{
    QTemporaryDir target;
    const Command r = receiverCommand(protocol);
    const QString rErrors = target.filePath(QStringLiteral("receiver.err"));
    Spawned receiver(r.program, r.arguments, onLine(target.path(), receiverEnd, rErrors));
    Outcome o;
    const double cpuBefore = program.cpuSeconds();
    const Clock::time_point start = Clock::now();
    o.started = program.sendFile(file, protocol);
    WindowWatch watch(x, true);
    Clock::time_point nextAsk = start + std::chrono::milliseconds(StatusLookMs);
    bool oursGaveUp = false;
    const bool ended = waitForEnd(
        [&](qint64 ms) {
            if (receiver.waitForExit(qMin<qint64>(ms, StatusLookMs)))
                return true;
            if (Clock::now() < nextAsk)
                return false;
            nextAsk = Clock::now() + std::chrono::milliseconds(StatusLookMs);
            if (transferRuns(program.transferStatus()))
                return false;
            // Ours has ended before the receiver: it gets a moment, then the run is over.
            oursGaveUp = !receiver.waitForExit(ReceiverGraceMs);
            return true;
        },
        start + std::chrono::milliseconds(limitMs), watch);
    o.seconds = secondsSince(start);
    o.cpu = program.cpuSeconds() - cpuBefore;
    receiver.stop();
    o.windowSeen = watch.seen();
    o.receiverCpu = receiver.cpuSeconds();
    o.finished = ended && !oursGaveUp && receiver.exitCode() == 0;
    o.whole = sameContents(protocol, sent, receivedPath(protocol, target.path(), file));
    o.endedByUs = endOurs(program, OursEndMs);
    o.toolRetries = retriesIn(rErrors);
    if (!o.finished)
        reportTool(qPrintable(r.program), rErrors);
    return o;
}

// The program receives from a sending tool on the far end of its line.
inline Outcome oursReceive(Program &program, const XServer &x, Protocol protocol,
                           const QString &file, const QByteArray &sent, const QString &senderEnd,
                           int limitMs)
{
    QTemporaryDir target;
    const QString received = receivedPath(protocol, target.path(), file);
    const Command s = senderCommand(protocol, file);
    const QString sErrors = target.filePath(QStringLiteral("sender.err"));
    Outcome o;
    const double cpuBefore = program.cpuSeconds();
    o.started = program.receiveFiles(protocol == YModem ? target.path() : received, protocol);
    const Clock::time_point start = Clock::now();
    Spawned sender(s.program, s.arguments,
                   onLine(QFileInfo(file).absolutePath(), senderEnd, sErrors));
    WindowWatch watch(x, true);
    qint64 status = StatusStarting;
    Clock::time_point nextAsk = start + std::chrono::milliseconds(StatusLookMs);
    const bool ended = waitForEnd(
        [&](qint64 ms) {
            std::this_thread::sleep_for(std::chrono::milliseconds(qMin<qint64>(ms, FileLookMs)));
            const bool there = QFileInfo(received).size() >= sent.size();
            if (there || Clock::now() >= nextAsk) {
                status = program.transferStatus();
                nextAsk =
                    Clock::now() + std::chrono::milliseconds(there ? FinishLookMs : StatusLookMs);
            }
            return !transferRuns(status);
        },
        start + std::chrono::milliseconds(limitMs), watch);
    o.seconds = secondsSince(start);
    o.cpu = program.cpuSeconds() - cpuBefore;
    o.windowSeen = watch.seen();
    sender.waitForExit(ToolLingerMs);
    sender.stop();
    o.finished = o.started && ended && status > 0;
    o.whole = sameContents(protocol, sent, received);
    o.endedByUs = endOurs(program, 0);
    o.toolRetries = retriesIn(sErrors);
    if (!o.finished)
        reportTool(qPrintable(s.program), sErrors);
    return o;
}

} // namespace ProgramBench
