/*
 * Runs one macro at a time on a cooperative thread and answers the running macro's requests to
 * send bytes, switch RTS and DTR or hold a break. Requests from the menu and from the automatic
 * wrap both end in start(), which may run only while the thread is idle, because the run reads the
 * shared mProgram. When a run finishes, the next queued wrap is started from the event loop. A
 * closed connection suspends the thread, and opening it resumes the run.
 */
#include "TxMacroSession.h"
#include "core/TerminalCore.h"

#include "TxSender.h"
#include "terminal/window/WindowTransmit.h"
#include "transmit/MacroMenuModel.h"
#include "transmit/MacroRunner.h"
#include "transmit/TransmitThread.h"

#include "connection/DataConnection.h"
#include "menus/MenuShortcut.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/winTerm.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>

#include <algorithm>

using ThreadState = Platform::CooperativeThread::ThreadState;

TxMacroSession::TxMacroSession(winTerm &window, TransmitThread &thread, TxSender &sender)
    : QObject(&window)
    , mWindow(window)
    , mThread(thread)
    , mSender(sender)
{
    mThread.setRun([this](Platform::CooperativeThread &t) -> QCoro::Task<> {
        // Clears what an earlier abort left set; otherwise the next macro would be cancelled as it
        // begins.
        mThread.Cancel = false;
        const std::function<bool()> cancelled = [this] { return mThread.Cancel; };
        co_await MacroRunner::run(t, mProgram, *this, cancelled);
    });
    connect(&mThread, &Platform::CooperativeThread::finished, this, &TxMacroSession::runFinished);
}

bool TxMacroSession::active() const
{
    return mThread.isRunning();
}

void TxMacroSession::DoTxMacro(const QByteArray &macroText, const QString &label)
{
    if (active())
        return;
    mThread.Data = macroText;
    start(MacroProgram::fromText(macroText), label);
}

void TxMacroSession::runAutoMacro(const AutoMacroRequest &request)
{
    // The queue is checked as well as the thread: between a run's end and the deferred start of
    // the next, the thread is idle, and a new request must not overtake those waiting.
    if (active() || !mPending.isEmpty()) {
        mPending.append(request);
        return;
    }
    mThread.Data.clear();
    start(request.program, request.label);
}

void TxMacroSession::start(const MacroProgram &program, const QString &label)
{
    mProgram = program;
    mThread.Label = label;
    mThread.start();
    mWindow.connection().wakeTick();
    emit macroStateChanged();
    // With the port closed the macro is started and then parked, the same state disconnected()
    // leaves, so connected() sets it going.
    if (!mWindow.core().link().PortOpen && active())
        mThread.suspend();
}

void TxMacroSession::runFinished()
{
    // The thread's finishing step is the macro's: let the main loop rebuild the menus.
    QTimer::singleShot(0, this, [this] {
        // Checked again because DoTxMacro may have started a macro before this turn came; the
        // queue then waits for that one to finish.
        if (!active() && !mPending.isEmpty()) {
            const AutoMacroRequest next = mPending.takeFirst();
            start(next.program, next.label);
            return;
        }
        emit macroStateChanged();
    });
}

void TxMacroSession::AbortMacro()
{
    mThread.Cancel = true;
    mPending.clear(); // an abort ends what the user sees as one macro, queued wraps with it
    // A suspended run cannot get to its next look at Cancel, so it is killed. The queue is already
    // empty by then, so nothing follows it.
    if (mThread.state() == ThreadState::Suspended)
        mThread.kill();
}

void TxMacroSession::connected()
{
    if (mThread.state() == ThreadState::Suspended)
        mThread.resume();
}

void TxMacroSession::disconnected()
{
    if (active())
        mThread.suspend();
}

void TxMacroSession::fillMacrosMenu(QMenu *menu, bool shortcutsAllowed, bool useFkeys,
                                    bool disableShortCuts)
{
    // A snapshot: the submenus fill from the list as it was when the menu was built.
    const QStringList macros = mWindow.TxMacros();
    const bool portOpen = mWindow.core().link().PortOpen;
    const bool running = active();
    const auto fill = [=, this](QMenu *target, qsizetype first, qsizetype count) {
        for (const MacroMenuItem &item :
             MacroMenuModel::build(macros, portOpen, running, shortcutsAllowed, useFkeys,
                                   disableShortCuts, first, count))
            addMenuItem(target, item);
    };
    constexpr qsizetype perMenu = MacroMenuModel::macrosPerMenu;
    fill(menu, 0, perMenu);
    // With 20 per menu and 45 macros, the menu itself takes 0 to 19, and the submenus start at 20
    // with 20 items and at 40 with 5.
    for (qsizetype first = perMenu; first < macros.size(); first += perMenu) {
        const qsizetype count = qMin(perMenu, macros.size() - first);
        QMenu *part = menu->addMenu(MacroMenuModel::submenuCaption(first, count));
        connect(part, &QMenu::aboutToShow, this, [fill, part, first, count] {
            // Filled on first opening only; without the test each further opening would add the
            // items again.
            if (part->isEmpty())
                fill(part, first, count);
        });
    }
}

void TxMacroSession::addMenuItem(QMenu *menu, const MacroMenuItem &item)
{
    QAction *action = menu->addAction(item.caption);
    action->setEnabled(item.enabled);
    if (!item.shortcut.isEmpty())
        action->setShortcut(MenuShortcut::toKeySequence(item.shortcut));
    if (item.kind == MacroMenuItem::Kind::Abort) {
        connect(action, &QAction::triggered, this, &TxMacroSession::AbortMacro);
    } else if (item.kind == MacroMenuItem::Kind::Macro) {
        const QByteArray text = item.macro.toUtf8();
        const QString label = item.caption;
        connect(action, &QAction::triggered, this, [this, text, label] { DoTxMacro(text, label); });
    }
}

void TxMacroSession::sendMacroText(const QByteArray &bytes)
{
    mWindow.transmit().Send(bytes, true, true, true, true);
}

bool TxMacroSession::dataThreadIdle() const
{
    // Both tests are needed: StartTXthread empties the buffer into the thread before the bytes are
    // sent, and a deferred start leaves bytes in the buffer with no thread running.
    return !mWindow.txThread()->isRunning() && mWindow.core().tx().TxBuffer.isEmpty();
}

void TxMacroSession::setRTS(bool on)
{
    DataConnection *port = mWindow.tPort();
    port->setRTS(on);
    if (mWindow.core().link().PortOpen)
        port->Reset();
}

void TxMacroSession::setDTR(bool on)
{
    DataConnection *port = mWindow.tPort();
    port->setDTR(on);
    if (mWindow.core().link().PortOpen)
        port->Reset();
}

void TxMacroSession::setBreak()
{
    // Set even with the port closed, and before the thread is suspended: StartTXthread starts no
    // send while it is set.
    mWindow.core().flow().BreakIsSet = true;
    if (!mWindow.core().link().PortOpen)
        return;
    mWindow.txThread()->suspend();
    mWindow.tPort()->SetBreak();
}

void TxMacroSession::clearBreak()
{
    mWindow.core().flow().BreakIsSet = false;
    if (!mWindow.core().link().PortOpen)
        return;
    // The break ends on the line before the send thread resumes, so that no data is written into
    // it.
    mWindow.tPort()->ClearBreak();
    if (mWindow.txThread()->state() == ThreadState::Suspended)
        mWindow.txThread()->resume();
}

QCoro::Task<> TxMacroSession::sendBreak(Platform::CooperativeThread &thread, double seconds)
{
    setBreak();
    // In microseconds, like seconds * 1e6. At 1000 per symbol, a request for 0 seconds still holds
    // 1200, longer than one character, which a receiver needs to recognise a break.
    const double minimum = 1.2 * mWindow.connection().SymbolTime();
    const qint64 nanoseconds = qint64(std::max(minimum, seconds * 1e6) * 1000.0);
    QElapsedTimer clock;
    clock.start();
    while (clock.nsecsElapsed() < nanoseconds) {
        mWindow.tPort()->Poll();
        const qint64 leftMs = (nanoseconds - clock.nsecsElapsed()) / 1000000;
        // Sleeps stop a millisecond short and last 100 at most, so the connection is polled in
        // between; the last stretch yields instead, for a closer end.
        if (leftMs >= 2)
            co_await thread.sleep(int(qMin<qint64>(leftMs - 1, 100)));
        else
            co_await thread.yield();
    }
    clearBreak();
}
