#include "SoakRun.h"

#include "FileBytes.h"
#include "LineTool.h"
#include "PaddedCopy.h"
#include "Spawned.h"
#include "StatusWatch.h"
#include "StreamWatch.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <thread>

namespace Soak {

using Spawn::Spawned;
using Spawn::SpawnSetup;

namespace {

using std::chrono::milliseconds;

// Our transfer ends by its own time-outs within this, whatever the line did: sixteen retries of
// its 20-second wait, and a margin.
constexpr int OursLimitMs = 400000;
// A tool told by our end leaves within this, of our result or of the last frame of ours passing.
constexpr int ToldMs = 2000;
// A block of ours still on its way when our result came has passed within this (1 KiB takes 1.1 s
// at the line's speed and up to 2.3 s on a loaded machine, whose relay moves a byte a wake-up):
// frames that pass later do not put the telling off.
constexpr int BlockOnTheLineMs = 4000;
// The clean-up after a result (the peer told, a receive's leftovers dropped) is over by then:
// what a device prints from this moment on is shown.
constexpr int CleanUpMs = 2300;
// What the device printed reaches the window within this (a wait for it, not a bound of ours).
constexpr int ShownLimitMs = 5000;
// A clean transfer of a small file, and a tool's leaving after our success.
constexpr int NextLimitMs = 30000;
constexpr int ToolLingerMs = 10000;
// The lrzsz pair through a noisy line: rb takes minutes at 1e-3.
constexpr int PairLimitMs = 300000;
// The device's last text passes this soon once it stops.
constexpr int DeviceQuietMs = 2000;
// A receive throws away the first cancel that reaches it before any block within a second of its
// start (an earlier sender may have left it on the line), as the tools' receivers do; the soak
// starts its clock a moment before the program's, whose answer to the call may come late.
constexpr int LeftoverCancelMs = 1000 + 500;
// How often the soak looks while it waits for the program or a tool.
constexpr int LookMs = 20;
// The soak notes a tool's pid within this of its start, however loaded the machine.
constexpr int ToolStartMs = 5000;
// xdotool finds the progress window and types within this, however loaded the machine.
constexpr int KeyLimitMs = 5000;
constexpr qint64 MemoryMarginKb = 64 * 1024;
constexpr int NextFileBytes = 3000;

// What lrzsz's tools write to cancel: ten CAN, ten backspaces.
const QByteArray CancelSequence = QByteArray(10, char(0x18)) + QByteArray(10, char(0x08));

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

bool sameFile(const Case &c, const QString &path, const QByteArray &sent)
{
    if (!QFileInfo(path).isFile())
        return false;
    const QByteArray got = FileBytes::read(path);
    return c.batch() ? got == sent : bool(paddedCopy(got, sent));
}

// The receiver's folder holds the files: all whole, some whole and the rest missing, any damaged,
// or none.
QString receivedState(const Case &c, const QString &folder, const QStringList &names,
                      const QList<QByteArray> &bytes)
{
    int whole = 0, present = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString path = folder + QLatin1Char('/') + names[i];
        present += QFileInfo::exists(path) ? 1 : 0;
        whole += sameFile(c, path, bytes[i]) ? 1 : 0;
    }
    if (whole == names.size())
        return QStringLiteral("whole");
    if (present == 0)
        return QStringLiteral("none");
    return present > whole ? QStringLiteral("damaged") : QStringLiteral("partial");
}

QString exitText(const Spawned &tool, bool killed)
{
    if (killed)
        return QStringLiteral("killed");
    return tool.exitCode() >= 0 ? QString::number(tool.exitCode()) : QStringLiteral("signal");
}

RelayLine::Device deviceFor(After after)
{
    return after == After::Prints    ? RelayLine::Device::Prints
           : after == After::Streams ? RelayLine::Device::Streams
                                     : RelayLine::Device::Quiet;
}

// The highest "device line <n>" in text; 0 when none.
quint64 lastDeviceLine(const QByteArray &text)
{
    static const QRegularExpression line(QStringLiteral("device line (\\d+)"));
    quint64 last = 0;
    for (auto match = line.globalMatch(QString::fromLatin1(text)); match.hasNext();)
        last = qMax(last, match.next().captured(1).toULongLong());
    return last;
}

// xdotool on the display; true when it did its work within KeyLimitMs.
bool xdotool(const QString &display, const QStringList &arguments)
{
    SpawnSetup setup;
    setup.environment = {QStringLiteral("DISPLAY=") + display};
    Spawned tool(QStringLiteral("xdotool"), arguments, setup);
    if (!tool.waitForExit(KeyLimitMs))
        tool.stop();
    return tool.exitCode() == 0;
}

// The user's Escape on the progress window: the window is given the keyboard, then the key is
// typed as on a keyboard (press and release through XTEST; a key sent to a window by name goes as
// a synthetic press whose release may find the window gone).
void pressEscape(const QString &display, const QString &windowTitle)
{
    const QString progress = QStringLiteral("^File Transfer Progress.*\\(%1\\)$")
                                 .arg(QRegularExpression::escape(windowTitle));
    if (xdotool(display, {QStringLiteral("search"), QStringLiteral("--sync"),
                          QStringLiteral("--onlyvisible"), QStringLiteral("--name"), progress,
                          QStringLiteral("windowfocus"), QStringLiteral("--sync")}))
        xdotool(display, {QStringLiteral("key"), QStringLiteral("Escape")});
}

} // namespace

void Row::breaks(const QString &check, const QString &detail)
{
    if (!broken.contains(check))
        broken.append(check);
    details.append(check + QStringLiteral(": ") + detail);
}

QString Row::line() const
{
    return QStringLiteral("%1 | %2 | ours %3 | tool %4 | file %5 | %6 s | pair %7 | %8")
        .arg(seed, 6)
        .arg(caseText, status, tool, file)
        .arg(seconds, 0, 'f', 1)
        .arg(pair, broken.isEmpty() ? QStringLiteral("ok") : broken.join(QLatin1Char(',')));
}

// Everything one seed's run shares between its steps, and with the relay's thread (the end's
// action) and the status thread.
struct Soaker::Run
{
    Run(const Case &c, Row &row, SoakProgram &program, const QString &dir)
        : c(c)
        , row(row)
        , program(program)
        , tools(toolsFor(c.protocol))
        , sendDir(dir + QStringLiteral("/send"))
        , receiveDir(dir + QStringLiteral("/receive"))
        , toolErrors(dir + QStringLiteral("/tool.err"))
    {
        QDir().mkpath(sendDir);
        QDir().mkpath(receiveDir);
        for (qsizetype i = 0; i < c.sizes.size(); ++i) {
            names.append(QStringLiteral("f%1.bin").arg(i));
            bytes.append(FileBytes::random(c.sizes[i], quint32(c.seed * 7 + quint64(i))));
            FileBytes::write(sendDir + QLatin1Char('/') + names.last(), bytes.last());
        }
    }
    QStringList paths() const
    {
        QStringList all;
        for (const QString &name : names)
            all.append(sendDir + QLatin1Char('/') + name);
        return all;
    }
    QStringList senderCommand() const { return tools.send + names; }
    QStringList receiverCommand() const
    {
        return c.batch() ? tools.receive : tools.receive + QStringList{names.first()};
    }
    RelayLine &line() { return program.line(c.tcp); }
    qint64 window() const { return program.window(c.tcp); }
    void known(bool andGone)
    {
        std::lock_guard<std::mutex> lock(moments);
        const Clock::time_point now = Clock::now();
        endKnown = endKnown.value_or(now);
        if (andGone)
            status->markGone(now);
    }
    // Sends the started tool (its group, for SIGKILL) a signal; the end's action may come the
    // moment the tool speaks, a moment before the soak has noted its pid.
    void signalTool(int signal, bool group) const
    {
        const Clock::time_point deadline = Clock::now() + milliseconds(ToolStartMs);
        while (startedTool <= 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(1));
        const pid_t pid = startedTool;
        if (pid > 0)
            ::kill(group ? -pid : pid, signal);
    }

    const Case c;
    Row &row;
    SoakProgram &program;
    const Tools &tools;
    const QString sendDir;
    const QString receiveDir;
    const QString toolErrors;
    QStringList names;
    QList<QByteArray> bytes;
    std::unique_ptr<StreamWatch> watch;
    std::unique_ptr<StatusWatch> status;
    std::unique_ptr<Spawned> tool;
    std::atomic<pid_t> startedTool{0};
    std::mutex moments;
    std::optional<Clock::time_point> endKnown; // the user's key, the Disconnect, ... (moments)
    Clock::time_point start;
    std::optional<StatusWatch::Sample> final;
    Clock::time_point result; // our result: its first final status, or the window's going
    qint64 startKb = program.startResidentKb();
    bool toolKilled = false;   // the soak ended the tool
    bool toolListened = false; // the tool still ran when our result came
    std::optional<Clock::time_point> toolGone;
};

Soaker::Soaker(bool verbose)
    : m_verbose(verbose)
    , m_program(m_display, -1, verbose)
{}

Soaker::~Soaker() = default;

bool Soaker::isUp()
{
    if (!m_started)
        m_started = m_display.isUp() && m_program.start();
    return m_started;
}

SoakProgram &Soaker::programFor(const Case &c)
{
    if (c.end != End::DiskFull)
        return m_program;
    if (!m_diskFull) {
        m_diskFull = std::make_unique<SoakProgram>(m_display, DiskFullLimit, m_verbose);
        m_diskFull->start();
    }
    return *m_diskFull;
}

Row Soaker::run(quint64 seed)
{
    const Case c = caseFor(seed);
    Row row;
    row.seed = seed;
    row.caseText = c.text();
    SoakProgram &program = programFor(c);
    const QString dir = m_work.filePath(QString::number(seed));
    {
        Run run(c, row, program, dir);
        runOurs(run);
        watchTheDevice(run);
        checkResult(run);
        if (c.end == End::None)
            comparePair(run);
        if (m_verbose)
            row.verbose =
                QStringLiteral("--- the line ---\n%1\n--- %2 said ---\n%3\n")
                    .arg(run.watch->trace().join(QLatin1Char('\n')),
                         run.c.weSend ? run.tools.receive.first() : run.tools.send.first(),
                         QString::fromUtf8(FileBytes::read(run.toolErrors)));
    }
    for (const bool weSend : {false, true}) {
        const QString fault = nextTransfer(program, c, weSend);
        if (!fault.isEmpty())
            row.breaks(Check::Next, fault);
    }
    if (m_verbose)
        row.verbose += QStringLiteral("--- the program ---\n") + program.log();
    QDir(dir).removeRecursively();
    return row;
}

void Soaker::runOurs(Run &run)
{
    const Case &c = run.c;
    run.watch = std::make_unique<StreamWatch>(c, !c.weSend, c.holds);
    run.line().lay({LineBaud, c.rate, c.seed, c.weSend});
    run.line().setWatch(run.watch.get());
    run.status = std::make_unique<StatusWatch>(run.program.bus(), run.window(), run.program.pid());
    if (c.at.phase != Phase::None)
        run.watch->arm(c.at, [this, &run] { endAt(run); });
    run.start = Clock::now();
    const QVariantList ours =
        c.weSend ? QVariantList{run.window(), run.paths().join(QLatin1Char('\t')), run.tools.mode}
                 : QVariantList{run.window(),
                                c.batch() ? run.receiveDir
                                          : run.receiveDir + QLatin1Char('/') + run.names.first(),
                                run.tools.mode};
    const auto startTool = [&run](const QStringList &command, const QString &dir) {
        run.tool = toolOnLine(run.line(), false, run.c.tcp, command, dir, run.toolErrors);
        run.startedTool = run.tool->pid();
    };
    // The sender first, as a user starts the side that waits.
    if (!c.weSend)
        startTool(run.senderCommand(), run.sendDir);
    if (!run.program.call(c.weSend ? QStringLiteral("fltx") : QStringLiteral("flrx"), ours)
             .toBool())
        run.row.breaks(Check::Ends, QStringLiteral("the program did not take the transfer"));
    run.status->begin();
    if (c.weSend)
        startTool(run.receiverCommand(), run.receiveDir);
    endOurs(run);
    run.watch->disarm();
}

void Soaker::endAt(Run &run)
{
    const Case &c = run.c;
    switch (c.end) {
    case End::Cancel:
        pressEscape(m_display.name(), SoakProgram::title(c.tcp));
        run.known(false);
        return;
    case End::Disconnect:
        run.program.call(QStringLiteral("disc"), {run.window()});
        run.known(false);
        return;
    case End::Close:
        run.program.call(QStringLiteral("clos"), {run.window()});
        // A window that stays (it waits for its transfer) keeps being asked.
        run.known(
            run.program.call(QStringLiteral("idnm"), {SoakProgram::title(c.tcp)}).toLongLong() < 0);
        return;
    case End::Terminate:
        if (run.program.pid() > 0)
            ::kill(run.program.pid(), SIGTERM);
        run.known(true);
        return;
    case End::PeerCancel:
        // An interrupted lrzsz tool writes its cancel sequence, but how much of it reaches the
        // line as it leaves depends on the moment (none of it, often, while the line is held):
        // the line says it on the tool's behalf.
        run.line().sayToA(CancelSequence);
        run.signalTool(SIGINT, false);
        return;
    case End::PeerKilled:
        run.signalTool(SIGKILL, true);
        return;
    case End::Unopenable:
        QFile::remove(run.paths().last());
        if (c.asFolder)
            QDir().mkdir(run.paths().last());
        return;
    case End::None:
    case End::DiskFull:
        return;
    }
}

void Soaker::endOurs(Run &run)
{
    const Clock::time_point limit = run.start + milliseconds(OursLimitMs);
    // Once the tool has gone, the device (if any) takes its place on the line.
    const auto toolLeft = [&run] {
        if (!run.toolGone && run.tool->waitForExit(0)) {
            run.toolGone = Clock::now();
            if (!run.c.tcp)
                run.line().toolLeft();
            run.line().playDevice(deviceFor(run.c.after));
        }
        return run.toolGone.has_value();
    };
    for (;;) {
        run.final = run.status->waitFinal(Clock::now());
        if (run.final || toolLeft() || Clock::now() >= limit)
            break;
        run.tool->waitForExit(LookMs);
    }
    if (!run.final) {
        run.final = run.status->waitFinal(limit);
        if (!run.final) {
            run.row.breaks(Check::Ends, QStringLiteral("no result after %1 s: ended with a "
                                                       "Disconnect")
                                            .arg(OursLimitMs / 1000));
            run.program.call(QStringLiteral("disc"), {run.window()});
            run.final = run.status->waitFinal(Clock::now() + milliseconds(NextLimitMs));
        }
    } else if (!run.toolGone) {
        run.toolListened = true;
    }
    const std::optional<Clock::time_point> gone = run.status->gone();
    run.result = !run.final                          ? Clock::now()
                 : gone && run.final->asked >= *gone ? *gone
                                                     : run.final->answered;
    // Ours ended first: a tool still listening has been told, and leaves; no sooner than a
    // frame of ours still crossing the line when the result came (its rest and our cancel reach
    // the tool after it) has passed.
    const auto toldBy = [&run] {
        const std::optional<Clock::time_point> frame = run.watch->ourFramePassed();
        const Clock::time_point from = frame && *frame > run.result ? *frame : run.result;
        return qMin(from, run.result + milliseconds(BlockOnTheLineMs)) + milliseconds(ToldMs);
    };
    while (run.toolListened && Clock::now() < toldBy() && !run.tool->waitForExit(LookMs)) {
    }
    if (!toolLeft()) {
        run.tool->stop();
        run.toolKilled = true;
        toolLeft();
    }
}

void Soaker::watchTheDevice(Run &run)
{
    if (!run.program.restore())
        run.row.details.append(QStringLiteral("the program's windows did not come back"));
    // The clean-up may still tell a peer that answered late: the next tool must not hear it.
    if (run.final)
        std::this_thread::sleep_until(run.result + milliseconds(CleanUpMs));
    if (run.c.after != After::Quiet && run.final) {
        const quint64 printed = run.line().deviceLines();
        const Clock::time_point deadline = Clock::now() + milliseconds(ShownLimitMs);
        quint64 shown = 0;
        // Each read takes what came since the last one: on a slow line a read often ends inside
        // a line, which the next one finishes.
        QByteArray text;
        while (shown <= printed && Clock::now() < deadline) {
            text += run.program.call(QStringLiteral("rdal"), {run.window()}).toByteArray();
            shown = qMax(shown, lastDeviceLine(text));
            text = text.mid(qMax(0, text.lastIndexOf('\n') + 1));
            std::this_thread::sleep_for(milliseconds(LookMs));
        }
        if (shown <= printed)
            run.row.breaks(Check::Shown,
                           QStringLiteral("the device's line %1, printed %2 s after the result, "
                                          "not shown (the last shown: %3)")
                               .arg(printed + 1)
                               .arg(CleanUpMs / 1000.0)
                               .arg(shown));
    }
    run.line().playDevice(RelayLine::Device::Quiet);
    const Clock::time_point quiet = Clock::now() + milliseconds(DeviceQuietMs);
    while (!run.line().idle() && Clock::now() < quiet)
        std::this_thread::sleep_for(milliseconds(LookMs));
    // The next transfer is about to start: the result has been watched long enough.
    run.status->stop();
    run.line().setWatch(nullptr);
}

void Soaker::checkResult(Run &run)
{
    const Case &c = run.c;
    Row &row = run.row;
    const std::optional<Clock::time_point> gone = run.status->gone();
    const bool read = run.final && run.final->replied && !(gone && run.final->asked >= *gone);
    const bool success = read && run.final->status > 0;
    row.status = read ? QString::number(run.final->status)
                      : (run.final ? QStringLiteral("gone") : QStringLiteral("-"));
    row.tool = exitText(*run.tool, run.toolKilled);
    row.file = receivedState(c, run.receiveDir, run.names, run.bytes);
    row.seconds = secondsBetween(run.start, run.result);
    const QString tool = (c.weSend ? run.tools.receive : run.tools.send).first();
    const bool toolSucceeded = !run.toolKilled && run.tool->exitCode() == 0;
    const bool whole = row.file == QStringLiteral("whole");
    if (success && !whole)
        row.breaks(Check::Whole, QStringLiteral("our success with the files %1").arg(row.file));
    if (toolSucceeded && !whole)
        row.breaks(Check::Whole,
                   QStringLiteral("%1 exited 0 with the files %2").arg(tool, row.file));

    // The end was known at the earliest of: the soak's action, the tool's cancel passing, and,
    // for a success, the answer to the sender's last frame passing.
    const std::optional<Clock::time_point> cancelPassed = run.watch->peerCancelPassed();
    const bool maybeLeftover = !c.weSend && cancelPassed && run.watch->peerCancelBeforeBlocks() &&
                               *cancelPassed < run.start + milliseconds(LeftoverCancelMs);
    const std::optional<Clock::time_point> cancelKnown =
        maybeLeftover ? std::nullopt : cancelPassed;
    std::optional<Clock::time_point> known = run.endKnown;
    for (const auto moment : {cancelKnown, success ? run.watch->lastAnswerPassed()
                                                   : std::optional<Clock::time_point>()}) {
        if (moment && (!known || *moment < *known))
            known = moment;
    }
    const QString late = finalityFault(run.status->samples(), known, gone);
    if (!late.isEmpty())
        row.breaks(Check::Final, late);

    const bool peerEnded = c.end == End::PeerCancel || c.end == End::PeerKilled ||
                           (cancelPassed && *cancelPassed <= run.result);
    // A tool that left with success had the files whole, or broke the first check.
    if (run.toolListened && run.toolKilled && !success && !peerEnded)
        row.breaks(Check::Told,
                   QStringLiteral("%1 still ran %2 s after our result and our last frame")
                       .arg(tool)
                       .arg(ToldMs / 1000.0));
    const qint64 grew = run.status->peakResidentKb() - run.startKb;
    if (grew > MemoryMarginKb)
        row.breaks(Check::Memory, QStringLiteral("the program grew by %1 MiB").arg(grew / 1024));
}

QString Soaker::nextTransfer(SoakProgram &program, const Case &c, bool weSend)
{
    const Tools &tools = toolsFor(c.protocol);
    RelayLine &line = program.line(c.tcp);
    line.lay({LineBaud, 0, 0, weSend});
    // What passes, for a verbose run's report of a next transfer that failed.
    StreamWatch watch(c, !weSend, false);
    line.setWatch(&watch);
    QTemporaryDir dir;
    const QString sendDir = dir.filePath(QStringLiteral("send"));
    const QString receiveDir = dir.filePath(QStringLiteral("receive"));
    const QString errors = dir.filePath(QStringLiteral("tool.err"));
    QDir().mkpath(sendDir);
    QDir().mkpath(receiveDir);
    const QString name = QStringLiteral("next.bin");
    const QByteArray bytes = FileBytes::random(NextFileBytes, quint32(c.seed));
    FileBytes::write(sendDir + QLatin1Char('/') + name, bytes);
    const qint64 window = program.window(c.tcp);
    const QStringList receiver = c.batch() ? tools.receive : tools.receive + QStringList{name};
    std::unique_ptr<Spawned> tool;
    if (!weSend)
        tool = toolOnLine(line, false, c.tcp, tools.send + QStringList{name}, sendDir, errors);
    const QString target = weSend      ? sendDir + QLatin1Char('/') + name
                           : c.batch() ? receiveDir
                                       : receiveDir + QLatin1Char('/') + name;
    const bool taken = program
                           .call(weSend ? QStringLiteral("fltx") : QStringLiteral("flrx"),
                                 {window, target, tools.mode})
                           .toBool();
    if (weSend)
        tool = toolOnLine(line, false, c.tcp, receiver, receiveDir, errors);
    const Clock::time_point deadline = Clock::now() + milliseconds(NextLimitMs);
    qint64 status = 0;
    bool answered = false;
    do {
        std::this_thread::sleep_for(milliseconds(LookMs));
        status = program.call(QStringLiteral("flst"), {window}, &answered).toLongLong();
    } while (!(answered && isFinalStatus(status)) && Clock::now() < deadline);
    const bool left = tool->waitForExit(ToolLingerMs);
    tool->stop();
    if (!c.tcp)
        line.toolLeft();
    line.setWatch(nullptr);
    // A transfer that did not end is ended, so that the next one finds the window free.
    if (!(answered && isFinalStatus(status))) {
        program.call(QStringLiteral("disc"), {window});
        program.restore();
    }
    const bool whole = sameFile(c, receiveDir + QLatin1Char('/') + name, bytes);
    const bool toolWhole = whole && left && tool->exitCode() == 0;
    // rx leaves right after its answer to the EOT, flushing its terminal both ways: on a pty that
    // drops the answer unless the relay has read it already (a serial port sends it first). Our
    // send then fails with the file delivered, which is no success claimed without it.
    const bool answerFlushed = weSend && !c.tcp && !c.batch() && taken && status == -1;
    if (taken && (status > 0 || answerFlushed) && toolWhole)
        return QString();
    const QString trace = m_verbose ? QStringLiteral("\n--- the line ---\n") +
                                          watch.trace().join(QLatin1Char('\n')) +
                                          QStringLiteral("\n--- the tool said ---\n") +
                                          QString::fromUtf8(FileBytes::read(errors))
                                    : QString();
    return QStringLiteral("%1 %2: ours %3, %2 %4, the file %5%6")
        .arg(weSend ? QStringLiteral("send to") : QStringLiteral("receive from"),
             (weSend ? tools.receive : tools.send).first(),
             taken ? QString::number(status) : QStringLiteral("not started"),
             exitText(*tool, !left), whole ? QStringLiteral("whole") : QStringLiteral("not"),
             trace);
}

void Soaker::comparePair(Run &run)
{
    const Case &c = run.c;
    RelayLine &line = c.tcp ? m_pairTcp : m_pairPty;
    StreamWatch holds(c, true, c.holds);
    line.setWatch(&holds);
    line.lay({LineBaud, c.rate, c.seed, c.weSend});
    line.drain(true);
    QTemporaryDir dir;
    const QString pairDir = dir.filePath(QStringLiteral("receive"));
    QDir().mkpath(pairDir);
    const QString sent = dir.filePath(QStringLiteral("sender.err"));
    const QString received = dir.filePath(QStringLiteral("receiver.err"));
    // The tool in the program's place on end a; the sender first.
    const std::unique_ptr<Spawned> sender =
        toolOnLine(line, c.weSend, c.tcp, run.senderCommand(), run.sendDir, sent);
    const Clock::time_point start = Clock::now();
    const std::unique_ptr<Spawned> receiver =
        toolOnLine(line, !c.weSend, c.tcp, run.receiverCommand(), pairDir, received);
    const bool ended = receiver->waitForExit(PairLimitMs);
    const double seconds = Spawn::secondsSince(start);
    const QString state = receivedState(c, pairDir, run.names, run.bytes);
    const bool pairWhole = ended && receiver->exitCode() == 0 && state == QStringLiteral("whole");
    sender->stop();
    receiver->stop();
    line.setWatch(nullptr);
    run.row.pair = QStringLiteral("%1 %2 s")
                       .arg(pairWhole ? QStringLiteral("whole") : state)
                       .arg(seconds, 0, 'f', 1);
    const bool oursWhole =
        run.row.file == QStringLiteral("whole") &&
        (c.weSend ? run.row.tool == QStringLiteral("0") : run.row.status.toLongLong() > 0);
    if (pairWhole && !oursWhole)
        run.row.breaks(Check::Pair,
                       QStringLiteral("the pair moved the files whole in %1 s; ours: status %2, "
                                      "tool %3, files %4")
                           .arg(seconds, 0, 'f', 1)
                           .arg(run.row.status, run.row.tool, run.row.file));
}

} // namespace Soak
