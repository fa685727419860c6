#include "terminal/window/ReceiveState.h"

#include "connection/DataConnection.h"
#include "core/TerminalCore.h"
#include "platform/FreeMemory.h"
#include "receive/ReceiveRules.h"
#include "stores/AppState.h"
#include "terminal/MonotonicClock.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/winTerm.h"
#include "transmit/TransmitThread.h"

#include <QScopeGuard>
#include <QTimer>

namespace {

// What the loop-back has still to send: queued, in the transmit thread's hands, and in the
// connection's own queue.
qint64 echoBacklog(const winTerm &w)
{
    const TransmitThread *thread = w.txThread();
    const bool running = thread && thread->isRunning();
    const DataConnection *port = w.tPort();
    return w.core().tx().TxBuffer.size() + (running ? w.core().tx().BytesLeftToSend : 0) +
           (port ? port->TXBytesLeftToSend() : 0);
}

} // namespace

ReceiveState::ReceiveState()
{
    releaseAfterFlood.setSingleShot(true);
    releaseAfterFlood.setInterval(300);
    QObject::connect(&releaseAfterFlood, &QTimer::timeout, &Platform::releaseFreeMemory);
}

void ReceiveState::reset()
{
    decoder->reset();
    holdBack.flush();
    styler.LastStyleRun.reset();
}

SpecialCharacterRules ReceiveState::displayRules(const winTerm &w)
{
    // The switches as the settings hold them; the placeholder as the application gives it.
    SpecialCharacterRules rules = w.core().settings().rules;
    if (const AppState *app = AppState::instance(); app && !app->npChars.isEmpty()) {
        rules.npChars = app->npChars;
        rules.NonPrintChar = app->NonPrintChar.toUtf8();
    }
    return rules;
}

// The peer of a loop-back waits for its echo, and the tick may be a tenth of a second or more
// away: the receive step runs on the event loop's next turn (a little later under the direct
// display after a flood's block). Not inside this event, which a transmit thread's poll can raise
// from within its run; and once per turn, so the events of a flood that come before it share one
// read.
void ReceiveState::receiveSoon(winTerm &w, bool due)
{
    ReceiveState &state = w.receive().receiveState();
    // A full read-ahead holds the sender back until it is taken: it does not wait out the
    // spacing that keeps a loop-back's flood from appending to the view at every wake-up.
    if (state.readPosted && !(due && state.readPostedLater))
        return;
    state.readPosted = true;
    const qint64 now = qint64(monotonicMs());
    const int delay =
        due ? 0
            : ReceiveRules::loopbackStepDelay(w.receive().usesDirectDisplay(), state.lastStepLarge,
                                              w.RefreshInterval(), now - state.lastStepMs);
    state.readPostedLater = delay > 0;
    const quint64 step = ++state.readPostedStep;
    QTimer::singleShot(delay, &w, [&w, step] {
        ReceiveState &state = w.receive().receiveState();
        if (step != state.readPostedStep)
            return; // overtaken by one queued for sooner
        state.readPosted = false;
        state.readPostedLater = false;
        state.lastStepMs = qint64(monotonicMs());
        state.receivingNow = true;
        const auto done = qScopeGuard([&state] { state.receivingNow = false; });
        const quint64 before = w.core().counters().ByteCountRX;
        w.receive().GetReceivedData(QString());
        state.lastStepLarge =
            qint64(w.core().counters().ByteCountRX - before) >
            ReceiveRules::directDisplaySlice(w.core().settings().receive.RXBufferSize);
    });
}

bool ReceiveState::heldForEcho(winTerm &w)
{
    if (!w.core().settings().receive.LoopbackRXData || echoBacklog(w) < EchoBacklogLimit)
        return false;
    ReceiveState &state = w.receive().receiveState();
    if (state.echoSent)
        return true;
    // Output moving on, or the transmit thread ending its run, may bring the backlog down.
    const auto resume = [&w] {
        ReceiveState &state = w.receive().receiveState();
        if (echoBacklog(w) >= EchoBacklogLimit)
            return;
        QObject::disconnect(std::exchange(state.echoSent, {}));
        QObject::disconnect(std::exchange(state.echoThreadDone, {}));
        if (w.core().flow().RXDataAvailable)
            receiveSoon(w);
    };
    state.echoSent = QObject::connect(w.tPort(), &DataConnection::ReadyToWrite, &w, resume);
    if (TransmitThread *thread = w.txThread())
        state.echoThreadDone = QObject::connect(thread, &Platform::CooperativeThread::finished, &w,
                                                resume, Qt::QueuedConnection);
    return true;
}
