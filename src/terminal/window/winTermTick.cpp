// The connection tick: the window's heartbeat, which brings the window up to date with its
// connection in a fixed order. The connection's events only flag work; it happens here (a
// loop-back's receive step excepted, which its data event queues at once).
#include "terminal/HexView.h"
#include "terminal/window/WindowToolbar.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/WindowChart.h"
#include "terminal/window/winTerm.h"
#include "terminal/window/WindowCapture.h"

#include "common/Globals.h"
#include "connection/DataConnection.h"
#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "platform/CooperativeThread.h"
#include "stores/AppState.h"
#include "terminal/ProgressWheel.h"
#include "terminal/window/WindowTransmit.h"

#include <QScrollBar>

void winTerm::ConnectionTimer_Action(QTimer *timer)
{
    noteHandler(QStringLiteral("ConnectionTimer_Action"), timer);
    ConnectionTimerAction();
}

// The order matters. Scroll positions come first because keyword formatting and smart pause judge
// by them; received data comes before the status labels; the repaint comes after the steps that
// can ask for one; sending is started last.
void winTerm::ConnectionTimerAction()
{
    winTitle = WindowTitle();
    // ViewerMode tells which scroll bar counts: 0 the text view, 1 the list, 2 the chart.
    switch (core().settings().view.ViewerMode) {
    case 0:
        dataViews().viewScroll().setCurScrollPos(
            dataViews().txtData()->verticalScrollBar()->value());
        break;
    case 1:
        dataViews().viewScroll().setCurScrollPos(listData()->verticalScrollBar()->value());
        break;
    case 2:
        if (chart().chartZoom().zoomedX()) {
            dataViews().viewScroll().setCurScrollPos(figScrollX()->value());
            dataViews().viewScroll().setLastScrollPos(figScrollX()->maximum());
        } else {
            // A chart that is not zoomed has nothing to scroll, so the current position is set
            // equal to the last one, as if scrolled to the end.
            dataViews().viewScroll().setCurScrollPos(dataViews().viewScroll().LastScrollPos());
        }
        break;
    default:
        dataViews().viewScroll().setCurScrollPos(dataViews().viewScroll().LastScrollPos());
        break;
    }
    // Formatting runs only in the text view and only after the view has moved. markFormatted below
    // records that it is done; without it each tick would format the same text again.
    if (core().settings().view.ViewerMode == 0 && core().settings().receive.UseKeywordFormatting &&
        dataViews().viewScroll().movedSinceFormatting()) {
        NewEditField *view = dataViews().txtData();
        Globals::Freeze(view);
        dataViews().ApplyKeywordFormatting();
        core().flags().RefreshDisplay = true;
        dataViews().viewScroll().markFormatted();
        Globals::UnFreeze(view);
    }
    AppState *app = AppState::instance();
    if (app && app->Pref_SmartPause) {
        // An empty optional means that smart pause wants no change, so the pause state and its
        // buttons are touched only when there is something to switch.
        if (const std::optional<bool> paused =
                dataViews().viewScroll().pauseWanted(PauseDisplay())) {
            setPauseDisplay(*paused);
            toolbar().UpdatePauseButtons();
        }
    }
    ProcessError();
    SetRXTXLEDs();
    const bool exactDisplay = core().settings().stamps.RXDataTimeStamp &&
                              core().settings().stamps.RXDataTimeStampFormat == 2;
    // A capture counts only while it is enabled: format 2 set for a capture that isn't running
    // does not hold back the polling below.
    const bool exactCapture = core().settings().capture.CaptureTimeStamp &&
                              core().capture().CaptureEnabled &&
                              core().settings().capture.CaptureTimeStampFormat == 2;
    // With format 2 in use for the display or a running capture, the tick neither polls the port
    // nor takes data in.
    if (!exactDisplay && !exactCapture) {
        // Polling first lets the call below take in, on this same tick, what the poll has brought.
        if (tPort() && core().link().PortOpen)
            tPort()->Poll();
        receive().GetReceivedData(QString());
    }
    // Placed after the receive step so that the byte counts shown include this tick's data.
    SetStatusLabels();
    CheckLineStates(false);
    const Platform::CooperativeThread *sender = transmit().transmitThread();
    const bool busy =
        sender && sender->state() == Platform::CooperativeThread::ThreadState::Running;
    // True when the wheel disagrees with the sender: hidden while busy, or shown while idle.
    if (wheelStatus()->isHidden() == busy) {
        wheelStatus()->setVisible(busy);
        wheelStatus()->update();
    }
    if (core().flags().RefreshDisplay) {
        if (core().settings().view.ViewerMode == 0)
            dataViews().txtData()->viewport()->update();
        else if (core().settings().view.ViewerMode == 1)
            listData()->viewport()->update();
        else if (core().settings().view.ViewerMode == 2)
            figData()->update();
    }
    // Cleared once, after the repaint, so several requests made during the tick cost one update of
    // the view.
    core().flags().RefreshDisplay = false;
    // The start is put off to the event loop and so runs after this tick has returned. With the
    // window as context, the call is dropped if the window is destroyed first.
    if (!core().tx().TxBuffer.isEmpty())
        QTimer::singleShot(1, this, [this] { transmit().StartTXthread(); });
    settleTick();
    noteHandler(QStringLiteral("ConnectionTimerAction"), this);
}
