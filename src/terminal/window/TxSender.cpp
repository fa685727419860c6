#include "TxSender.h"

#include "core/TerminalCore.h"
#include "terminal/WinSendProgress.h"
#include "terminal/window/WindowTransmit.h"
#include "transmit/AutoMacroWrap.h"
#include "transmit/TransmitThread.h"
#include "transmit/TxPacer.h"
#include "transmit/TxSendSettings.h"
#include "transmit/TxWakeTimer.h"
#include "transmit/XmitRules.h"

#include "connection/DataConnection.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowStatusBar.h"
#include "terminal/window/winTerm.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace {

qint64 nowMicroseconds()
{
    return TxWakeTimer::now();
}

// Waits are cut into slices of at most this much, so that a cancel or a halt is seen soon.
constexpr qint64 WaitSliceUs = 5000;
// The stretch before a deadline that a delay waits by turns of the event loop.
constexpr qint64 FinalTurnsUs = 200;
// The most one write of a stream offers; the connection takes what it has room for.
constexpr qsizetype StreamWriteMax = 1 << 20;
// How long a stream waiting for room goes without looking at cancel, halts and the connection.
constexpr int StreamWaitMs = 20;

} // namespace

TxSender::TxSender(winTerm &window, TransmitThread &thread)
    : QObject(&window)
    , settings(window.core().settings().transmit)
    , mWindow(window)
    , mTerminal(window.core().settings())
    , mThread(thread)
    , mWake(new TxWakeTimer(this))
{
    mThread.setRun([this](Platform::CooperativeThread &t) { return run(t); });
    // Data queued during a run that ended well leaves next without waiting for the window's
    // tick; a run that stopped (cancel, closed connection, kill) leaves that to the owner.
    connect(&mThread, &Platform::CooperativeThread::finished, this, [this] {
        if (mThread.wasKilled() || mThread.Cancel || !portUsable() ||
            mWindow.core().tx().TxBuffer.isEmpty())
            return;
        QTimer::singleShot(1, this, [this] { StartTXthread(); });
    });
}

void TxSender::Send(const QByteArray &data, bool allowLocalEcho, bool startNow,
                    bool suppressProgress, bool skipAutoMacros)
{
    if (data.isEmpty())
        return;
    SuppressProgress = suppressProgress;
    if (settings.UnpauseOnSend && mWindow.PauseDisplay())
        mWindow.setPauseDisplay(false);
    if (!skipAutoMacros && runAutoMacro) {
        const auto request =
            AutoMacroWrap::build(mTerminal.macros.TxMacros, mTerminal.macros.AutoPrefixMacro,
                                 mTerminal.macros.AutoPostfixMacro, data);
        if (request) {
            runAutoMacro(*request);
            return;
        }
    }
    DataConnection *port = mWindow.tPort();
    const bool null = port && port->ConnectionType() == DataConnection::Null;
    if (null) {
        mWindow.core().tx().BytesLeftToSend = 0;
        mWindow.core().counters().ByteCountTX += quint64(data.size());
        if (settings.LocalEcho && allowLocalEcho && localEcho)
            localEcho(data);
    } else {
        mWindow.core().tx().TxBuffer += data;
        mWindow.connection().wakeTick();
        mWindow.core().tx().BytesLeftToSend = int(mWindow.core().tx().TxBuffer.size());
        mThread.LocalEchoAllowed = allowLocalEcho;
        mWindow.statusBar().setLedTX(0);
        if (startNow)
            StartTXthread();
        else
            QTimer::singleShot(1, this, [this] { StartTXthread(); });
    }
    if (forward) {
        // Forwarding from a thread waits for the main loop's turn.
        if (Platform::CooperativeThread::current())
            QTimer::singleShot(0, this, [this, data] { forward(data); });
        else
            forward(data);
    }
}

void TxSender::StartTXthread()
{
    if (mThread.isRunning())
        return;
    mWindow.statusBar().setLedTX(0);
    if (mWindow.core().flow().BreakIsSet)
        return;
    mThread.Data = mWindow.core().tx().TxBuffer;
    if (mThread.Data.size() > TxPacer::effectivePacketSize(settings.TXPacketSize) &&
        !SuppressProgress)
        openProgress();
    SuppressProgress = false;
    mWindow.core().tx().TxBuffer.clear();
    mThread.start();
}

qint64 TxSender::queuedBytes() const
{
    const DataConnection *port = mWindow.tPort();
    return mWindow.core().tx().TxBuffer.size() + (mThread.isRunning() ? mThread.Data.size() : 0) +
           (port ? port->TXBytesLeftToSend() : 0);
}

void TxSender::openProgress()
{
    WinSendProgress::Hooks hooks;
    hooks.cancel = [this] { mThread.Cancel = true; };
    hooks.stillRunning = [this] {
        return mThread.state() == Platform::CooperativeThread::ThreadState::Running;
    };
    hooks.resetConnection = [this] {
        if (DataConnection *port = mWindow.tPort())
            port->Reset();
    };
    auto *window = new WinSendProgress(&mWindow, mWindow.windowTitle(), hooks);
    mThread.mWinSendProgress = window;
    mWindow.transmit().setWinSendProgress(window);
    window->show();
    emit progressOpened(window);
}

void TxSender::KillTXthread()
{
    mThread.kill();
    if (mThread.mWinSendProgress)
        mThread.mWinSendProgress->close();
    mThread.mWinSendProgress = nullptr;
}

bool TxSender::flowHalted() const
{
    return mWindow.core().flow().TxFlowHaltedCTS || mWindow.core().flow().TxFlowHaltedXOFF;
}

bool TxSender::portUsable() const
{
    return mWindow.tPort() && mWindow.core().link().PortOpen;
}

void TxSender::poll()
{
    if (DataConnection *port = mWindow.tPort())
        port->Poll();
}

double TxSender::lineSymbolTime() const
{
    return symbolTime ? symbolTime() : 0.0;
}

QCoro::Task<> TxSender::run(Platform::CooperativeThread &thread)
{
    mThread.Cancel = false;
    QPointer<WinSendProgress> prog = mThread.mWinSendProgress;
    const qsizetype count = mThread.Data.size();
    mWindow.core().tx().BytesLeftToSend = int(count);
    if (prog) {
        prog->ProgMax = 1000;
        prog->ProgVal = 0;
        prog->ProgText = TxPacer::startText();
    }
    if (count > 0) {
        if (TxPacer::perCharacter(settings.pacing))
            co_await runPerCharacter(thread, prog);
        else
            co_await runPerPacket(thread, prog);
    }
    endRun(prog);
}

void TxSender::endRun(WinSendProgress *prog)
{
    if (mThread.Cancel)
        mWindow.core().tx().TxBuffer.clear();
    if (prog) {
        prog->Done = true;
        if (!CurrentSendFile.isEmpty() && settings.SendTextSoundEnable && sendDone)
            sendDone(CurrentSendFile);
    }
    mWindow.core().tx().BytesLeftToSend = 0;
    CurrentSendFile.clear();
}

QCoro::Task<> TxSender::flowWait(Platform::CooperativeThread &thread)
{
    while (mWindow.core().settings().connection.UseSoftwareSupportedFlowControl && flowHalted() &&
           !mThread.Cancel) {
        poll();
        co_await thread.yield();
    }
}

QCoro::Task<> TxSender::delayWait(Platform::CooperativeThread &thread, qint64 deadline)
{
    for (;;) {
        poll();
        if (mThread.Cancel)
            co_return;
        const qint64 now = nowMicroseconds();
        if (now >= deadline)
            co_return;
        // Sleep to just before the deadline; the last stretch takes turns of the loop, so a
        // late wake-up on a busy machine costs no precision.
        if (deadline - now <= FinalTurnsUs)
            co_await thread.yield();
        else
            co_await nap(thread, qMin(deadline - FinalTurnsUs, now + WaitSliceUs));
    }
}

// Sleeps until the monotonic time wake. The precise timer wakes the loop on time without
// spinning; the event loop's own timers would round the wait up to whole milliseconds.
QCoro::Task<> TxSender::nap(Platform::CooperativeThread &thread, qint64 wake)
{
    const qint64 left = wake - nowMicroseconds();
    if (mWake->wakeAt(wake))
        co_await thread.waitFor(mWake, &TxWakeTimer::woken, int(left / 1000) + 50);
    else if (left > 3000)
        co_await thread.sleep(int(left / 1000) - 2);
    else
        co_await thread.yield();
}

QCoro::Task<> TxSender::runPerCharacter(Platform::CooperativeThread &thread, WinSendProgress *p)
{
    QPointer<WinSendProgress> prog = p;
    const QByteArray data = mThread.Data;
    const qsizetype count = data.size();
    TxPacer pacer(count, settings.TXPacketSize);
    const double t = lineSymbolTime();
    QByteArray chunk;
    qint64 deadline = -1, lastDelay = 0;
    for (qsizetype j = 0; j < count; ++j) {
        co_await flowWait(thread);
        if (mThread.Cancel)
            co_return;
        poll();
        if (prog) {
            prog->ProgVal = TxPacer::characterProgressValue(j, count);
            prog->ProgText = TxPacer::characterProgressText(j, count);
        }
        chunk += data[j];
        const TxPacer::CharStep step = pacer.characterStep(j, data[j], settings.pacing);
        // A run whose delays were all switched off meanwhile still sends what it gathers.
        if (step.sendNow || !TxPacer::perCharacter(settings.pacing)) {
            const qint64 d = TxPacer::withTransmitTime(step.delay, chunk.size(), t);
            const qint64 t0 = TxPacer::nextStart(deadline, lastDelay, nowMicroseconds());
            const bool sent = co_await Xmit(thread, chunk, mThread.LocalEchoAllowed);
            if (!sent)
                co_return;
            mWindow.core().tx().BytesLeftToSend = int(pacer.bytesLeftAfterChunk(j));
            chunk.clear();
            deadline = d > 0 ? t0 + d : -1;
            lastDelay = d;
            if (d > 0)
                co_await delayWait(thread, deadline);
            else
                poll();
        } else {
            poll(); // a byte that is only gathered adds no wait
        }
        if (mThread.Cancel)
            co_return;
        co_await thread.yield();
    }
}

QCoro::Task<> TxSender::runPerPacket(Platform::CooperativeThread &thread, WinSendProgress *p)
{
    QPointer<WinSendProgress> prog = p;
    const QByteArray data = mThread.Data;
    TxPacer pacer(data.size(), settings.TXPacketSize);
    const qsizetype packets = pacer.packets();
    qint64 deadline = -1, lastDelay = 0;
    bool streamed = false;
    for (qsizetype i = 0; i < packets;) {
        co_await flowWait(thread);
        if (mThread.Cancel)
            co_return;
        poll();
        // The settings are read afresh for every packet, so a run may change its kind midway.
        if (TxPacer::streams(settings.pacing, settings.XmitWaitEnable)) {
            streamed = true;
            deadline = -1;
            // It ends in a wait for the connection, or with everything handed over.
            const bool handedOver = co_await streamPackets(thread, pacer, i, prog);
            if (!handedOver)
                co_return;
            continue;
        }
        if (prog) {
            prog->ProgVal = TxPacer::packetProgressValue(i, packets);
            prog->ProgText = TxPacer::packetProgressText(i, packets);
        }
        const QByteArray packet = pacer.packet(data, i);
        const qint64 t0 = TxPacer::nextStart(deadline, lastDelay, nowMicroseconds());
        const bool sent = co_await Xmit(thread, packet, mThread.LocalEchoAllowed);
        if (!sent)
            co_return;
        const auto wait = pacer.packetWait(packet.size(), lineSymbolTime(), settings.pacing);
        deadline = wait ? t0 + *wait : -1;
        lastDelay = wait.value_or(0);
        if (wait)
            co_await delayWait(thread, deadline);
        mWindow.core().tx().BytesLeftToSend = int(pacer.bytesLeftAfterPacket(i));
        if (mThread.Cancel)
            co_return;
        co_await thread.yield();
        ++i;
    }
    if (streamed)
        co_await finalDrain(thread);
}

// One step of a stream: writes hand the connection all it takes (serial: what the driver has
// room for; a socket: up to its queue bound), so the output queue alone sets the pace; when it
// takes no more the thread sleeps until it has room again. Whole packets are counted as handed
// over: the rest of a packet taken in part waits in the connection's own queue.
QCoro::Task<bool> TxSender::streamPackets(Platform::CooperativeThread &thread, TxPacer &pacer,
                                          qsizetype &next, WinSendProgress *p)
{
    QPointer<WinSendProgress> prog = p;
    const QByteArray &data = mThread.Data;
    while (next < pacer.packets()) {
        if (!portUsable() || mThread.Cancel)
            co_return false;
        DataConnection *port = mWindow.tPort();
        const qsizetype from = next * pacer.packetSize();
        const qsizetype offered = qMin<qsizetype>(data.size() - from, StreamWriteMax);
        const qint64 taken = port->WriteSome(data.constData() + from, offered);
        if (taken < 0) {
            if (port->ConnectionType() == DataConnection::Serial && !port->isOpen() && processError)
                processError();
            co_return false;
        }
        if (taken == 0)
            break;
        const qsizetype n = pacer.packetsReached(next, taken);
        const qsizetype end = pacer.endOfPackets(next, n);
        if (end > from + taken)
            port->Write(data.sliced(from + taken, end - from - taken));
        noteHandedOver(data, pacer, next, n);
        next += n;
        if (prog) {
            prog->ProgVal = TxPacer::packetProgressValue(next - 1, pacer.packets());
            prog->ProgText = TxPacer::packetProgressText(next - 1, pacer.packets());
        }
        mWindow.core().tx().BytesLeftToSend = int(pacer.bytesLeftAfterPacket(next - 1));
        if (taken < offered)
            break; // full: asking again now would only be refused
    }
    if (next >= pacer.packets())
        co_return true;
    co_await waitForRoom(thread);
    if (mThread.Cancel && portUsable())
        mWindow.tPort()->Reset();
    co_return portUsable() && !mThread.Cancel;
}

// A serial port says it has room from its write notifier's own handler, so the stream goes on
// right there; a socket says so from inside its writes and flushes, so the stream waits a pass.
QCoro::Task<> TxSender::waitForRoom(Platform::CooperativeThread &thread)
{
    DataConnection *port = mWindow.tPort();
    if (port->ConnectionType() == DataConnection::Serial)
        co_await thread.waitForInDispatch(static_cast<Platform::SerialPort *>(port),
                                          &Platform::SerialPort::readyToWrite, StreamWaitMs);
    else
        co_await thread.waitFor(port, &DataConnection::ReadyToWrite, StreamWaitMs);
}

// What Xmit does around its write, for n whole packets at once: each packet is still captured
// under its own label, so the capture reads as if they had left one by one.
void TxSender::noteHandedOver(const QByteArray &data, const TxPacer &pacer, qsizetype first,
                              qsizetype n)
{
    mWindow.statusBar().setLedTX(flowHalted() ? 20 : 0);
    if (flowHalted())
        mWindow.core().flow().TxDataWaiting = true;
    const qsizetype from = first * pacer.packetSize();
    const qsizetype bytes = qMin(n * pacer.packetSize(), data.size() - from);
    mWindow.core().counters().ByteCountTX += quint64(bytes);
    const bool echo = settings.LocalEcho && mThread.LocalEchoAllowed && localEcho;
    if (mTerminal.capture.CaptureLocalEcho && capture) {
        if (!mTerminal.capture.CaptureLabelRXTX) {
            capture(data.sliced(from, bytes), QString(), false);
        } else {
            for (qsizetype i = first; i < first + n; ++i) {
                const QByteArray packet = pacer.packet(data, i);
                capture(packet, XmitRules::captureLabel(packet.size()), true);
            }
        }
    }
    if (echo)
        localEcho(data.sliced(from, bytes));
    mWindow.core().flow().WaitingForRemoteEcho = false;
}

// A short wait while the connection works off its queue down to target bytes: about the time
// the line needs for the excess, within bounds, so the thread sleeps rather than spins.
QCoro::Task<> TxSender::deviceWait(Platform::CooperativeThread &thread, qint64 target)
{
    const qint64 excess = mWindow.tPort()->TXBytesLeftToSend() - target;
    const qint64 us = qBound<qint64>(500, qint64(double(excess) * lineSymbolTime()), WaitSliceUs);
    co_await nap(thread, nowMicroseconds() + us);
}

// The end of a stream: the run is over when the connection has sent everything.
QCoro::Task<bool> TxSender::finalDrain(Platform::CooperativeThread &thread)
{
    for (;;) {
        if (!portUsable())
            co_return false;
        poll();
        mWindow.statusBar().setLedTX(flowHalted() ? 20 : 0);
        if (mWindow.tPort()->TXBytesLeftToSend() <= 0)
            co_return true;
        if (mThread.Cancel) {
            mWindow.tPort()->Reset();
            co_return false;
        }
        co_await deviceWait(thread, 0);
    }
}

QCoro::Task<bool> TxSender::Xmit(Platform::CooperativeThread &thread, QByteArray chunk, bool echo)
{
    if (!portUsable())
        co_return false;
    if (flowHalted()) {
        mWindow.statusBar().setLedTX(20);
        mWindow.core().flow().TxDataWaiting = true;
    } else {
        mWindow.statusBar().setLedTX(0);
    }
    if (mThread.Cancel)
        co_return false;
    mWindow.core().counters().ByteCountTX += quint64(chunk.size());
    if (mTerminal.capture.CaptureLocalEcho && capture) {
        if (mTerminal.capture.CaptureLabelRXTX)
            capture(chunk, XmitRules::captureLabel(chunk.size()), true);
        else
            capture(chunk, QString(), false);
    }
    if (settings.LocalEcho && echo && localEcho)
        localEcho(chunk);
    mWindow.core().flow().WaitingForRemoteEcho = settings.pacing.waitForRemoteEcho;
    // Received bytes that were already waiting are no echo of this chunk: without the mark a
    // repeated character ("ll") would count as echoed by the echo of the one before.
    const qsizetype unreadBefore = mWindow.tPort()->LookAhead().size();
    mWindow.tPort()->Write(chunk);
    if (settings.pacing.waitForRemoteEcho) {
        co_await echoWait(thread, chunk, unreadBefore);
    } else {
        const bool drained = co_await drainWait(thread, chunk.size());
        if (!drained)
            co_return false;
    }
    if (mThread.Cancel) {
        if (DataConnection *port = mWindow.tPort())
            port->Reset();
        co_return false;
    }
    co_return true;
}

QCoro::Task<> TxSender::echoWait(Platform::CooperativeThread &thread, const QByteArray &chunk,
                                 qsizetype unreadBefore)
{
    const qint64 t0 = nowMicroseconds();
    for (;;) {
        poll();
        DataConnection *port = mWindow.tPort();
        const QByteArray unread = port ? port->LookAhead() : QByteArray();
        // The receive path leaves the data unread during the wait, so the mark stays valid.
        const bool echoed =
            unread.size() >= unreadBefore + chunk.size() && XmitRules::echoArrived(unread, chunk);
        if (echoed || mThread.Cancel || !settings.pacing.waitForRemoteEcho)
            break;
        if (settings.RemoteEchoTimeout > 0 && nowMicroseconds() - t0 > settings.RemoteEchoTimeout)
            break;
        co_await thread.yield();
    }
    mWindow.core().flow().WaitingForRemoteEcho = false;
    poll();
}

QCoro::Task<bool> TxSender::drainWait(Platform::CooperativeThread &thread, qsizetype bytes)
{
    DataConnection *port = mWindow.tPort();
    if (settings.XmitWaitEnable) {
        port->XmitWait();
    } else {
        const qint64 ms = XmitRules::drainSleepMs(lineSymbolTime(), bytes);
        if (ms > 0)
            co_await thread.sleep(int(ms));
    }
    if (port->ConnectionType() == DataConnection::Serial && !port->isOpen()) {
        if (processError)
            processError();
        co_return false;
    }
    for (;;) {
        if (!portUsable())
            co_return false;
        poll();
        mWindow.statusBar().setLedTX(flowHalted() ? 20 : 0);
        if (mWindow.tPort()->TXBytesLeftToSend() <= 0 || mThread.Cancel)
            co_return true;
        co_await thread.yield();
    }
}
