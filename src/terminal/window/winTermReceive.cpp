// The receive chain of the window: every block of received or injected bytes passes
// GetReceivedData once, in a fixed order of steps, before it reaches the ring buffer and the view.
#include "terminal/DirectDisplay.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowTransfer.h"
#include "terminal/window/winTerm.h"

#include "capture/CaptureWriter.h"
#include "common/AppSounds.h"
#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "receive/ReceiveRules.h"
#include "receive/XonXoff.h"
#include "stores/AppState.h"
#include "terminal/MonotonicClock.h"
#include "terminal/window/ReceiveState.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>

#include "controls/NewEditField.h"

namespace {

const QByteArray FormFeed(1, '\x0c');
const QByteArray EscClear("\x1b[2J");
const QByteArray ColourReset("\x1b[0m");
const QByteArray EchoColour("\x1b[99m");

qint64 clockMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// The window's stamper with the hold-back limit of this moment: received data and the local
// echo stamp alike, with the time-stamp format and the application's date-time preference read
// when the stamp is made.
RxTimeStamper &currentStamper(winTerm &w)
{
    RxTimeStamper &stamper = w.receiveState().stamper;
    stamper.maxHeldBytes = qMax<qsizetype>(1, w.core().settings().receive.RXBufferSize);
    if (!stamper.timeStamp) {
        stamper.timeStamp = [&w] {
            const AppState *app = AppState::instance();
            return AppState::GetTimeStamp(w.core().settings().stamps.RXDataTimeStampFormat,
                                          app ? app->Pref_DateTimeFormat : 0);
        };
    }
    return stamper;
}

} // namespace

// The ring buffer holds every block too, so once the store is past its limit it goes, and the
// resume redraws from the ring buffer.
static void holdWhilePaused(winTerm &w, const QByteArray &block)
{
    ReceiveState &state = w.receiveState();
    if (state.pauseOverflowed)
        return;
    w.core().rx().tempRXdataStorage += block;
    if (w.core().rx().tempRXdataStorage.size() >
        ReceiveRules::pauseStoreLimit(w.core().settings().receive.RXBufferSize)) {
        w.core().rx().tempRXdataStorage = QByteArray();
        state.pauseOverflowed = true;
    }
}

// The redraw a block asked for while received off the tick, with a home after it when a block
// asked for that. Once per refresh interval at most, as the tick would: a redraw the tick made
// meanwhile counts.
static void redrawNow(winTerm &w)
{
    ReceiveState &state = w.receiveState();
    state.redrawScheduled = false;
    if (!state.redrawDue)
        return;
    const qint64 since = qint64(monotonicMs()) - state.lastRedrawMs;
    if (state.lastRedrawMs >= 0 && since < w.RefreshInterval()) {
        state.redrawScheduled = true;
        QTimer::singleShot(int(w.RefreshInterval() - since), &w, [&w] { redrawNow(w); });
        return;
    }
    state.redrawDue = false;
    const bool home = std::exchange(state.homeDue, false);
    if (w.core().RXBuffer()) {
        w.DisplayData(w.core().RXBuffer()->Data());
        state.lastRedrawMs = qint64(monotonicMs());
    }
    if (w.core().settings().view.ViewerMode == 0 && home)
        w.DoHomeDisplay();
}

// A full redraw renders the whole ring buffer, which a block read as it comes (a loop-back's)
// must not pay for each time: received data reaches the display at the refresh interval.
static void redrawSoon(winTerm &w, bool home)
{
    ReceiveState &state = w.receiveState();
    state.homeDue = state.homeDue || home;
    state.redrawDue = true;
    if (std::exchange(state.redrawScheduled, true))
        return;
    QTimer::singleShot(qMax(0, w.RefreshInterval()), &w, [&w] { redrawNow(w); });
}

ReceiveState &winTerm::receiveState()
{
    if (!mReceive)
        mReceive = std::make_shared<ReceiveState>();
    return *mReceive;
}

bool winTerm::usesDirectDisplay() const
{
    const AppState *app = AppState::instance();
    return core().settings().view.ViewerMode == 0 &&
           ((app && app->Pref_AvoidUIFlicker) || core().settings().receive.DirectRXtoTextDisplay);
}

void winTerm::Receive(const QByteArray &text)
{
    if (core().settings().receive.PlayRXsound)
        DoPlayRXSound();
    core().flow().RXDataAvailable = true;
    GetReceivedData(text);
}

void winTerm::GetReceivedData(const QString &text)
{
    GetReceivedData(text.toLatin1());
}

void winTerm::GetReceivedData(const QByteArray &text)
{
    // A running file transfer owns the connection; a loop-back whose echo is backed up leaves
    // the data with the connection, so the peer waits for it.
    if (transfer().transferActive() || !core().link().PortOpen || !core().flow().RXDataAvailable ||
        core().flow().WaitingForRemoteEcho || ReceiveState::heldForEcho(*this))
        return;
    core().flow().RXDataAvailable = false;
    // Not text + ReadAll(): a flood's batch is megabytes, and the sum would copy it all.
    QByteArray block = tPort()->ReadAll();
    if (!text.isEmpty())
        block.prepend(text);
    if (block.isEmpty())
        return;
    LEDRX()->Update(0, false);
    const qsizetype received = block.size();
    core().counters().ByteCountRX += quint64(block.size());
    receiveState().receiverRequest.see(block, monotonicMs());
    DoXonXoff(block);
    DoBell(block);
    if (core().settings().receive.LoopbackRXData)
        Send(block, false, false, true, false);
    // Capture sees the raw block, before the clearing codes and the stamps.
    if (capture().captureWatching()) {
        capture().Capture(
            block,
            core().settings().capture.CaptureLabelRXTX
                ? CaptureWriter::directionLabel(QStringLiteral("Received"), block.size())
                : QString(),
            false);
    }
    const SpecialCharacterRules &rules = core().settings().rules;
    if (rules.EnableFormFeed)
        DoEscClear(block, FormFeed, true);
    if (rules.HandleEscClear)
        DoEscClear(block, EscClear, true);
    const QByteArray unstamped = block;
    currentStamper(*this).DoRXDataTimeStamp(
        block, core().RXBuffer() ? core().RXBuffer()->DataLength() : 0, core().settings().stamps);
    ForwardData(core().settings().forwarding.ForwardTimestamps ? block : unstamped,
                QStringLiteral("R"));
    const bool update = ReceiveRules::updatesDisplay(block, rules.EnableEOT, rules.HandleEscEnd);
    bool home = ReceiveRules::homesDisplay(block, rules.EnableETX, rules.HandleEscHome);
    if (core().settings().view.ColorizeLocalEcho && rules.HandleANSIFormatting &&
        core().flow().LocalEchoIsActive) {
        block.prepend(ColourReset);
        core().flow().LocalEchoIsActive = false;
    }
    if (core().RXBuffer())
        core().RXBuffer()->Append(block);
    ReceiveState &state = receiveState();
    if (!usesDirectDisplay()) {
        if (update && state.receivingNow) {
            redrawSoon(*this, home);
            home = false; // it follows the redraw
        } else if (update && core().RXBuffer()) {
            DisplayData(core().RXBuffer()->Data());
            state.lastRedrawMs = qint64(monotonicMs());
            // This redraw serves one that was due, and the home that waited for it.
            if (std::exchange(state.redrawDue, false))
                home = std::exchange(state.homeDue, false) || home;
        }
    } else if (PauseDisplay()) {
        holdWhilePaused(*this, block);
    } else if (update && mDisplayOn) {
        appendReceivedText(*this, block);
    }
    if (core().settings().view.ViewerMode == 0 && update && home)
        DoHomeDisplay();
    if (received >= ReceiveState::LargeBatch)
        state.releaseAfterFlood.start();
}

void winTerm::DoBell(const QByteArray &data)
{
    if (!core().settings().rules.EnableBell || !data.contains('\x07'))
        return;
    // One ring per block, however many BEL bytes it holds.
    if (const SoundRef bell = TerminalBeep())
        bell->play();
    noteHandler(QStringLiteral("DoBell"), this);
}

void winTerm::DoPlayRXSound()
{
    const qint64 now = clockMs();
    const SoundRef sound = telemetry();
    const bool playing = sound ? sound->isPlaying() : core().rx().RXSoundPlayTime > 0;
    if (!ReceiveRules::restartReceiveSound(playing, now, core().rx().RXSoundPlayTime))
        return;
    core().rx().RXSoundPlayTime = now;
    if (sound) {
        sound->stop();
        sound->play();
    }
    noteHandler(QStringLiteral("DoPlayRXSound"), this);
}

void winTerm::DoEscClear(QByteArray &data, const QByteArray &code, bool clearView)
{
    QByteArray rest = data;
    if (!ReceiveRules::cutAfterLastCode(rest, code))
        return;
    if (core().RXBuffer())
        core().RXBuffer()->Initialize();
    core().flow().LocalEchoIsActive = false;
    receiveState().reset();
    const SpecialCharacterRules &rules = core().settings().rules;
    if (clearView && !rules.EnableEOT && !rules.HandleEscEnd)
        DoClear();
    data = rest;
}

void winTerm::DoHomeDisplay()
{
    txtData()->verticalScrollBar()->setValue(0);
}

void winTerm::DoXonXoff(const QByteArray &block)
{
    XonXoff flow;
    flow.FlowControlXON = core().settings().connection.FlowControlXON;
    flow.XOFFactive = core().flow().XOFFactive;
    flow.TxFlowHaltedXOFF = core().flow().TxFlowHaltedXOFF;
    if (flow.DoXonXoff(block)) {
        LEDTX()->Update(0, false);
        core().flow().TxDataWaiting = false;
    }
    core().flow().XOFFactive = flow.XOFFactive;
    core().flow().TxFlowHaltedXOFF = flow.TxFlowHaltedXOFF;
}

void winTerm::DoLocalEcho(const QByteArray &text)
{
    const SpecialCharacterRules &rules = core().settings().rules;
    QByteArray data = text;
    DoBell(data);
    if (rules.EnableFormFeed)
        DoEscClear(data, FormFeed, false);
    if (rules.HandleEscClear)
        DoEscClear(data, EscClear, false);
    currentStamper(*this).DoRXDataTimeStamp(
        data, core().RXBuffer() ? core().RXBuffer()->DataLength() : 0, core().settings().stamps);
    const bool home = ReceiveRules::homesDisplay(data, rules.EnableETX, rules.HandleEscHome);
    const bool lone = rules.EnableBackspace && data == QByteArray(1, '\b');
    if (core().settings().view.ColorizeLocalEcho && rules.HandleANSIFormatting &&
        !core().flow().LocalEchoIsActive && !lone) {
        data.prepend(EchoColour);
        core().flow().LocalEchoIsActive = true;
    }
    if (core().RXBuffer())
        core().RXBuffer()->Append(data);
    if (usesDirectDisplay() && !PauseDisplay() && mDisplayOn) {
        QTimer::singleShot(0, this, [this, data] { AppendTextData(data); });
    } else {
        const QByteArray all = core().RXBuffer() ? core().RXBuffer()->Data() : QByteArray();
        QTimer::singleShot(0, this, [this, all] { DisplayData(all); });
    }
    if (core().settings().view.ViewerMode == 0 && home)
        QTimer::singleShot(0, this, [this] { DoHomeDisplay(); });
}
