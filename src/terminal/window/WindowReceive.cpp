// The receive chain of the window: every block of received or injected bytes passes
// GetReceivedData once, in a fixed order of steps, before it reaches the ring buffer and the view.
#include "terminal/window/WindowReceive.h"

#include "terminal/DirectDisplay.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowDataViews.h"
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
#include "terminal/window/WindowTransmit.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>

#include <ctime>

#include "controls/NewEditField.h"

namespace {

const QByteArray FormFeed(1, '\x0c');
const QByteArray EscClear("\x1b[2J");
const QByteArray ColourReset("\x1b[0m");
const QByteArray EchoColour("\x1b[99m");
// A block this large comes from a flood, not from a line or a keystroke's answer.
constexpr qsizetype FloodBlock = 64 * 1024;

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
    RxTimeStamper &stamper = w.receive().receiveState().stamper;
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
    ReceiveState &state = w.receive().receiveState();
    if (state.pauseOverflowed)
        return;
    w.core().rx().tempRXdataStorage += block;
    if (w.core().rx().tempRXdataStorage.size() >
        ReceiveRules::pauseStoreLimit(w.core().settings().receive.RXBufferSize)) {
        w.core().rx().tempRXdataStorage = QByteArray();
        state.pauseOverflowed = true;
    }
}

static qint64 redrawSpacing(winTerm &w)
{
    const ReceiveState &state = w.receive().receiveState();
    return ReceiveRules::redrawSpacing(w.RefreshInterval(), state.lastRedrawCostMs,
                                       state.lastRedrawCpuMs);
}

static qint64 threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A full redraw of the ring buffer, timed.
static void redrawAll(winTerm &w)
{
    ReceiveState &state = w.receive().receiveState();
    const qint64 start = qint64(monotonicMs());
    const qint64 cpuStart = threadCpuMs();
    w.dataViews().DisplayData(w.core().RXBuffer()->Data());
    state.lastRedrawMs = qint64(monotonicMs());
    state.lastRedrawCostMs = state.lastRedrawMs - start;
    state.lastRedrawCpuMs = threadCpuMs() - cpuStart;
}

// The redraw a block asked for while received off the tick, with a home after it when a block
// asked for that. Once per refresh interval at most, as the tick would (and no sooner than the
// pause after a large redraw): a redraw the tick made meanwhile counts.
static void redrawNow(winTerm &w)
{
    ReceiveState &state = w.receive().receiveState();
    state.redrawScheduled = false;
    if (!state.redrawDue)
        return;
    const qint64 since = qint64(monotonicMs()) - state.lastRedrawMs;
    const qint64 spacing = redrawSpacing(w);
    if (state.lastRedrawMs >= 0 && since < spacing) {
        state.redrawScheduled = true;
        QTimer::singleShot(int(spacing - since), &w, [&w] { redrawNow(w); });
        return;
    }
    state.redrawDue = false;
    const bool home = std::exchange(state.homeDue, false);
    if (w.core().RXBuffer())
        redrawAll(w);
    if (w.core().settings().view.ViewerMode == 0 && home)
        w.receive().DoHomeDisplay();
}

// A full redraw renders the whole ring buffer, which a block read as it comes (a loop-back's)
// must not pay for each time: received data reaches the display at the refresh interval.
static void redrawSoon(winTerm &w, bool home)
{
    ReceiveState &state = w.receive().receiveState();
    state.homeDue = state.homeDue || home;
    state.redrawDue = true;
    if (std::exchange(state.redrawScheduled, true))
        return;
    QTimer::singleShot(qMax(0, w.RefreshInterval()), &w, [&w] { redrawNow(w); });
}

WindowReceive::WindowReceive(winTerm &window)
    : w(window)
{}

WindowReceive::~WindowReceive() = default;

ReceiveState &WindowReceive::receiveState()
{
    if (!mReceive)
        mReceive = std::make_shared<ReceiveState>();
    return *mReceive;
}

const std::shared_ptr<ReceiveState> &WindowReceive::sharedReceiveState()
{
    receiveState();
    return mReceive;
}

bool WindowReceive::usesDirectDisplay() const
{
    const AppState *app = AppState::instance();
    return w.core().settings().view.ViewerMode == 0 &&
           ((app && app->Pref_AvoidUIFlicker) || w.core().settings().receive.DirectRXtoTextDisplay);
}

void WindowReceive::Receive(const QByteArray &text)
{
    if (w.core().settings().receive.PlayRXsound)
        DoPlayRXSound();
    w.core().flow().RXDataAvailable = true;
    GetReceivedData(text);
}

void WindowReceive::GetReceivedData(const QString &text)
{
    GetReceivedData(text.toLatin1());
}

void WindowReceive::GetReceivedData(const QByteArray &text)
{
    // A running file transfer owns the connection; a loop-back whose echo is backed up leaves
    // the data with the connection, so the peer waits for it.
    if (w.transfer().transferActive() || !w.core().link().PortOpen ||
        !w.core().flow().RXDataAvailable || w.core().flow().WaitingForRemoteEcho ||
        ReceiveState::heldForEcho(w))
        return;
    w.core().flow().RXDataAvailable = false;
    // Not text + ReadAll(): a flood's batch is megabytes, and the sum would copy it all.
    QByteArray block = w.tPort()->ReadAll();
    if (!text.isEmpty())
        block.prepend(text);
    if (block.isEmpty())
        return;
    w.LEDRX()->Update(0, false);
    const qsizetype received = block.size();
    w.core().counters().ByteCountRX += quint64(block.size());
    receiveState().receiverRequest.see(block, monotonicMs());
    DoXonXoff(block);
    DoBell(block);
    if (w.core().settings().receive.LoopbackRXData)
        w.transmit().Send(block, false, false, true, false);
    // Capture sees the raw block, before the clearing codes and the stamps.
    if (w.capture().captureWatching()) {
        w.capture().Capture(
            block,
            w.core().settings().capture.CaptureLabelRXTX
                ? CaptureWriter::directionLabel(QStringLiteral("Received"), block.size())
                : QString(),
            false);
    }
    const SpecialCharacterRules &rules = w.core().settings().rules;
    if (rules.EnableFormFeed)
        DoEscClear(block, FormFeed, true);
    if (rules.HandleEscClear)
        DoEscClear(block, EscClear, true);
    const QByteArray unstamped = block;
    currentStamper(w).DoRXDataTimeStamp(block,
                                        w.core().RXBuffer() ? w.core().RXBuffer()->DataLength() : 0,
                                        w.core().settings().stamps);
    ForwardData(w.core().settings().forwarding.ForwardTimestamps ? block : unstamped,
                QStringLiteral("R"));
    const bool update = ReceiveRules::updatesDisplay(block, rules.EnableEOT, rules.HandleEscEnd);
    bool home = ReceiveRules::homesDisplay(block, rules.EnableETX, rules.HandleEscHome);
    if (w.core().settings().view.ColorizeLocalEcho && rules.HandleANSIFormatting &&
        w.core().flow().LocalEchoIsActive) {
        block.prepend(ColourReset);
        w.core().flow().LocalEchoIsActive = false;
    }
    appendToBuffer(block);
    ReceiveState &state = receiveState();
    if (!usesDirectDisplay()) {
        // A flood's blocks replace the text whose styles wait to be set: they wait on.
        if (update && received >= FloodBlock && w.core().settings().view.ViewerMode == 0)
            w.dataViews().txtData()->postponeDeferredFormats();
        const bool tooSoon =
            state.lastRedrawMs >= 0 &&
            qint64(monotonicMs()) - state.lastRedrawMs <
                ReceiveRules::pauseAfterRedraw(state.lastRedrawCostMs, state.lastRedrawCpuMs);
        if (update && (state.receivingNow || tooSoon)) {
            redrawSoon(w, home);
            home = false; // it follows the redraw
        } else if (update && w.core().RXBuffer()) {
            redrawAll(w);
            // This redraw serves one that was due, and the home that waited for it.
            if (std::exchange(state.redrawDue, false))
                home = std::exchange(state.homeDue, false) || home;
        }
    } else if (w.PauseDisplay()) {
        holdWhilePaused(w, block);
    } else if (update && w.dataViews().displayOn()) {
        appendReceivedText(w, block);
    }
    if (w.core().settings().view.ViewerMode == 0 && update && home)
        DoHomeDisplay();
    if (received >= ReceiveState::LargeBatch)
        state.releaseAfterFlood.start();
}

void WindowReceive::appendToBuffer(const QByteArray &block)
{
    CircularStringBuffer *buffer = w.core().RXBuffer();
    if (!buffer)
        return;
    buffer->Append(block);
}

void WindowReceive::DoBell(const QByteArray &data)
{
    if (!w.core().settings().rules.EnableBell || !data.contains('\x07'))
        return;
    // One ring per block, however many BEL bytes it holds.
    if (const SoundRef bell = TerminalBeep())
        bell->play();
    w.noteHandler(QStringLiteral("DoBell"), &w);
}

void WindowReceive::DoPlayRXSound()
{
    const qint64 now = clockMs();
    const SoundRef sound = telemetry();
    const bool playing = sound ? sound->isPlaying() : w.core().rx().RXSoundPlayTime > 0;
    if (!ReceiveRules::restartReceiveSound(playing, now, w.core().rx().RXSoundPlayTime))
        return;
    w.core().rx().RXSoundPlayTime = now;
    if (sound) {
        sound->stop();
        sound->play();
    }
    w.noteHandler(QStringLiteral("DoPlayRXSound"), &w);
}

void WindowReceive::DoEscClear(QByteArray &data, const QByteArray &code, bool clearView)
{
    QByteArray rest = data;
    if (!ReceiveRules::cutAfterLastCode(rest, code))
        return;
    if (w.core().RXBuffer())
        w.core().RXBuffer()->Initialize();
    w.core().flow().LocalEchoIsActive = false;
    receiveState().reset();
    const SpecialCharacterRules &rules = w.core().settings().rules;
    if (clearView && !rules.EnableEOT && !rules.HandleEscEnd)
        w.dataViews().DoClear();
    data = rest;
}

void WindowReceive::DoHomeDisplay()
{
    w.dataViews().txtData()->verticalScrollBar()->setValue(0);
}

void WindowReceive::DoXonXoff(const QByteArray &block)
{
    XonXoff flow;
    flow.FlowControlXON = w.core().settings().connection.FlowControlXON;
    flow.XOFFactive = w.core().flow().XOFFactive;
    flow.TxFlowHaltedXOFF = w.core().flow().TxFlowHaltedXOFF;
    if (flow.DoXonXoff(block)) {
        w.LEDTX()->Update(0, false);
        w.core().flow().TxDataWaiting = false;
    }
    w.core().flow().XOFFactive = flow.XOFFactive;
    w.core().flow().TxFlowHaltedXOFF = flow.TxFlowHaltedXOFF;
}

void WindowReceive::DoLocalEcho(const QByteArray &text)
{
    const SpecialCharacterRules &rules = w.core().settings().rules;
    QByteArray data = text;
    DoBell(data);
    if (rules.EnableFormFeed)
        DoEscClear(data, FormFeed, false);
    if (rules.HandleEscClear)
        DoEscClear(data, EscClear, false);
    currentStamper(w).DoRXDataTimeStamp(data,
                                        w.core().RXBuffer() ? w.core().RXBuffer()->DataLength() : 0,
                                        w.core().settings().stamps);
    const bool home = ReceiveRules::homesDisplay(data, rules.EnableETX, rules.HandleEscHome);
    const bool lone = rules.EnableBackspace && data == QByteArray(1, '\b');
    if (w.core().settings().view.ColorizeLocalEcho && rules.HandleANSIFormatting &&
        !w.core().flow().LocalEchoIsActive && !lone) {
        data.prepend(EchoColour);
        w.core().flow().LocalEchoIsActive = true;
    }
    appendToBuffer(data);
    if (usesDirectDisplay() && !w.PauseDisplay() && w.dataViews().displayOn()) {
        QTimer::singleShot(0, &w, [this, data] { w.dataViews().AppendTextData(data); });
    } else {
        const QByteArray all = w.core().RXBuffer() ? w.core().RXBuffer()->Data() : QByteArray();
        QTimer::singleShot(0, &w, [this, all] { w.dataViews().DisplayData(all); });
    }
    if (w.core().settings().view.ViewerMode == 0 && home)
        QTimer::singleShot(0, &w, [this] { DoHomeDisplay(); });
}
