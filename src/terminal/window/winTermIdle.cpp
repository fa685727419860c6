// The window's two timers at rest. An idle window must cost next to nothing, so its tick sleeps
// once it has found nothing to do for a while (IdleTick), and its device watch sleeps while the
// device folder is watched for changes; whatever brings work wakes them.
#include "terminal/HexView.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowTransfer.h"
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
#include "terminal/window/WindowTransmit.h"

#include <QScrollBar>

namespace {

// The resting device watch looks once in this long even if no change was reported.
constexpr int DeviceMonitorRestMs = 60000;

bool threadBusy(const Platform::CooperativeThread *thread)
{
    return thread && thread->state() != Platform::CooperativeThread::ThreadState::NotRunning;
}

} // namespace

bool winTerm::tickIsQuiet()
{
    const int CurScrollPos = dataViews().viewScroll().CurScrollPos();
    const int LastScrollPos = dataViews().viewScroll().LastScrollPos();
    // What the tick shows or acts on; a tick that changed any of it was not quiet.
    const std::array<qint64, 10> signature = {
        qint64(core().counters().ByteCountRX),
        qint64(core().counters().ByteCountTX),
        CurScrollPos,
        LastScrollPos,
        PauseDisplay() ? 1 : 0,
        core().link().PortOpen ? 1 : 0,
        LEDRX()->State(),
        LEDTX()->State(),
        wheelStatus()->isHidden() ? 0 : 1,
        core().settings().view.ViewerMode,
    };
    const bool same = signature == mTickSignature;
    mTickSignature = signature;
    if (!same)
        return false;
    // Work the tick is in the middle of, or that only its polling finds.
    DataConnection *port = tPort();
    if (core().flow().RXDataAvailable || (port && port->RXBytesAvailable() > 0))
        return false;
    if (!core().tx().TxBuffer.isEmpty() || core().tx().BytesLeftToSend > 0 ||
        core().flow().WaitingForRemoteEcho)
        return false;
    if (core().link().LastSerialConnectionError != 0 || core().flags().RefreshDisplay)
        return false;
    if (threadBusy(transmit().transmitThread()) || threadBusy(transmit().macroThread()) ||
        macros().macroRunning() || transfer().transferActive())
        return false;
    if (core().link().GotRXerrStamp > 0 &&
        core().link().GotRXerrStamp + core().link().ErrLEDduration > monotonicMs())
        return false;
    // Modem lines and error counts are polled where the device answers them.
    if (core().link().PortOpen && port && port->ConnectionType() == DataConnection::Serial &&
        port->needsPolling())
        return false;
    return true;
}

void winTerm::settleTick()
{
    QTimer *timer = ConnectionTimer();
    // A stopped timer is somebody's choice (ticks run by hand); it stays stopped.
    if (!timer || !timer->isActive())
        return;
    const bool quiet = tickIsQuiet();
    const int interval = mIdleTick.next(qint64(monotonicMs()), quiet, qMax(0, RefreshInterval()),
                                        QDateTime::currentMSecsSinceEpoch());
    if (timer->interval() != interval)
        timer->setInterval(interval);
}

void winTerm::wakeTick()
{
    if (!mIdleTick.wake())
        return;
    QTimer *timer = ConnectionTimer();
    // The tick after it sets the period again.
    if (timer && timer->isActive())
        timer->setInterval(IdleTick::wakeInterval(qMax(0, RefreshInterval()),
                                                  QDateTime::currentMSecsSinceEpoch()));
}

void winTerm::settleDeviceMonitor()
{
    const DataConnection *port = tPort();
    const bool serial = port && port->ConnectionType() == DataConnection::Serial;
    // While a lost port is awaited, or the count still differs, the watch keeps looking.
    if (core().link().LostPort ||
        (serial && Platform::SerialDeviceList::count() != core().link().PortCount))
        return;
    Platform::DeviceFolderWatch::restUntilChange(DeviceMonitor(), DeviceMonitorRestMs);
}

void winTerm::connectTickWakers()
{
    // The tick follows the user's scrolling (keyword styles, smart pause).
    for (QScrollBar *bar :
         {txtDataWrap()->verticalScrollBar(), txtDataNoWrap()->verticalScrollBar(),
          listData()->verticalScrollBar(), figScrollX()})
        connect(bar, &QScrollBar::valueChanged, this, &winTerm::wakeTick);
}
