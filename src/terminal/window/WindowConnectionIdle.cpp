// The window's two timers at rest. An idle window must cost next to nothing, so its tick sleeps
// once it has found nothing to do for a while (IdleTick), and its device watch sleeps while the
// device folder is watched for changes; whatever brings work wakes them.
#include "terminal/HexView.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowDataViews.h"

#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "platform/CooperativeThread.h"
#include "platform/SerialDeviceList.h"
#include "terminal/MonotonicClock.h"
#include "terminal/ProgressWheel.h"
#include "terminal/window/WindowMacros.h"
#include "terminal/window/WindowTransfer.h"
#include "terminal/window/WindowTransmit.h"

#include <QScrollBar>
#include <QTimer>

namespace {

// The resting device watch looks once in this long even if no change was reported.
constexpr int DeviceMonitorRestMs = 60000;

bool threadBusy(const Platform::CooperativeThread *thread)
{
    return thread && thread->state() != Platform::CooperativeThread::ThreadState::NotRunning;
}

} // namespace

bool WindowConnection::tickIsQuiet()
{
    const int CurScrollPos = w.dataViews().viewScroll().CurScrollPos();
    const int LastScrollPos = w.dataViews().viewScroll().LastScrollPos();
    // What the tick shows or acts on; a tick that changed any of it was not quiet. The byte
    // counts are not in it: data that moves them wakes the tick, and a transfer's counts, which
    // come without, are shown by a resting tick's once a second like the clock beside them. So
    // are a transfer's lamps: its reports light them, and a resting tick puts them out.
    const bool transferLamps = w.transfer().transferActive();
    const std::array<qint64, 8> signature = {
        CurScrollPos,
        LastScrollPos,
        w.PauseDisplay() ? 1 : 0,
        w.core().link().PortOpen ? 1 : 0,
        transferLamps ? 0 : w.LEDRX()->State(),
        transferLamps ? 0 : w.LEDTX()->State(),
        w.wheelStatus()->isHidden() ? 0 : 1,
        w.core().settings().view.ViewerMode,
    };
    const bool same = signature == mTickSignature;
    mTickSignature = signature;
    if (!same)
        return false;
    // Work the tick is in the middle of, or that only its polling finds.
    DataConnection *port = w.tPort();
    if (w.core().flow().RXDataAvailable || (port && port->RXBytesAvailable() > 0))
        return false;
    if (!w.core().tx().TxBuffer.isEmpty() || w.core().tx().BytesLeftToSend > 0 ||
        w.core().flow().WaitingForRemoteEcho)
        return false;
    if (w.core().link().LastSerialConnectionError != 0 || w.core().flags().RefreshDisplay)
        return false;
    if (threadBusy(w.transmit().transmitThread()) || threadBusy(w.transmit().macroThread()) ||
        w.macros().macroRunning())
        return false;
    if (w.core().link().GotRXerrStamp > 0 &&
        w.core().link().GotRXerrStamp + w.core().link().ErrLEDduration > monotonicMs())
        return false;
    // Modem lines and error counts are polled where the device answers them.
    if (w.core().link().PortOpen && port && port->ConnectionType() == DataConnection::Serial &&
        port->needsPolling())
        return false;
    return true;
}

void WindowConnection::settleTick()
{
    QTimer *timer = w.ConnectionTimer();
    // A stopped timer is somebody's choice (ticks run by hand); it stays stopped.
    if (!timer || !timer->isActive())
        return;
    const bool quiet = tickIsQuiet();
    const int interval = mIdleTick.next(qint64(monotonicMs()), quiet, qMax(0, w.RefreshInterval()),
                                        QDateTime::currentMSecsSinceEpoch());
    if (timer->interval() != interval)
        timer->setInterval(interval);
}

void WindowConnection::wakeTick()
{
    if (!mIdleTick.wake())
        return;
    QTimer *timer = w.ConnectionTimer();
    // The tick after it sets the period again.
    if (timer && timer->isActive())
        timer->setInterval(IdleTick::wakeInterval(qMax(0, w.RefreshInterval()),
                                                  QDateTime::currentMSecsSinceEpoch()));
}

void WindowConnection::settleDeviceMonitor()
{
    const DataConnection *port = w.tPort();
    const bool serial = port && port->ConnectionType() == DataConnection::Serial;
    // While a lost port is awaited, or the count still differs, the watch keeps looking.
    if (w.core().link().LostPort ||
        (serial && Platform::SerialDeviceList::count() != w.core().link().PortCount))
        return;
    Platform::DeviceFolderWatch::restUntilChange(w.DeviceMonitor(), DeviceMonitorRestMs);
}

void WindowConnection::connectTickWakers()
{
    // The tick follows the user's scrolling (keyword styles, smart pause).
    for (QScrollBar *bar :
         {w.txtDataWrap()->verticalScrollBar(), w.txtDataNoWrap()->verticalScrollBar(),
          w.listData()->verticalScrollBar(), w.figScrollX()})
        connect(bar, &QScrollBar::valueChanged, this, [this] { wakeTick(); });
}
