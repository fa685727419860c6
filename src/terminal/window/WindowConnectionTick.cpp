// The connection tick: the window's heartbeat, which brings the window up to date with its
// connection in a fixed order. The connection's events only flag work; it happens here (a
// loop-back's receive step excepted, which its data event queues at once).
#include "terminal/HexView.h"
#include "terminal/window/WindowConnection.h"

#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowChart.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/WindowStatusBar.h"
#include "terminal/window/WindowToolbar.h"
#include "terminal/window/WindowTransmit.h"
#include "terminal/window/winTerm.h"

#include "common/Globals.h"
#include "connection/DataConnection.h"
#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "platform/CooperativeThread.h"
#include "stores/AppState.h"
#include "terminal/ProgressWheel.h"

#include <QScrollBar>
#include <QTimer>

// Runs one pass of the window's periodic work, with the timer's entry point only noting the call
// before handing over to ConnectionTimerAction. The scroll position is read first because
// formatting and automatic pausing depend on it; then come errors, received data, labels and
// lamps, and last the repaint and the start of waiting transmissions. RefreshDisplay in the core's
// flags gathers repaint requests and is cleared after the repaint, so a step that wants to be
// drawn in the same pass must come before it.
void WindowConnection::ConnectionTimer_Action(QTimer *timer)
{
    w.noteHandler(QStringLiteral("ConnectionTimer_Action"), timer);
    ConnectionTimerAction();
}

void WindowConnection::ConnectionTimerAction()
{
    winTitle = w.WindowTitle();
    // Each view mode has its own source for the scroll position. It has to be stored before
    // movedSinceFormatting and pauseWanted are asked below.
    switch (w.core().settings().view.ViewerMode) {
    case 0:
        w.dataViews().viewScroll().setCurScrollPos(
            w.dataViews().txtData()->verticalScrollBar()->value());
        break;
    case 1:
        w.dataViews().viewScroll().setCurScrollPos(w.listData()->verticalScrollBar()->value());
        break;
    case 2:
        if (w.chart().chartZoom().zoomedX()) {
            w.dataViews().viewScroll().setCurScrollPos(w.figScrollX()->value());
            w.dataViews().viewScroll().setLastScrollPos(w.figScrollX()->maximum());
        } else {
            // A chart that is not zoomed has no position of its own, so it is set equal to the
            // last one, as if scrolled to the end.
            w.dataViews().viewScroll().setCurScrollPos(w.dataViews().viewScroll().LastScrollPos());
        }
        break;
    default:
        w.dataViews().viewScroll().setCurScrollPos(w.dataViews().viewScroll().LastScrollPos());
        break;
    }
    if (w.core().settings().view.ViewerMode == 0 &&
        w.core().settings().receive.UseKeywordFormatting &&
        w.dataViews().viewScroll().movedSinceFormatting()) {
        // The view is frozen around the formatting and must be released on the same path.
        // markFormatted follows the work, so an unmoved view is not formatted again on the next
        // tick.
        NewEditField *view = w.dataViews().txtData();
        Globals::Freeze(view);
        w.dataViews().ApplyKeywordFormatting();
        w.core().flags().RefreshDisplay = true;
        w.dataViews().viewScroll().markFormatted();
        Globals::UnFreeze(view);
    }
    AppState *app = AppState::instance();
    if (app && app->Pref_SmartPause) {
        // An empty result leaves the pause state alone; the buttons are updated only when there is
        // a value to apply.
        if (const std::optional<bool> paused =
                w.dataViews().viewScroll().pauseWanted(w.PauseDisplay())) {
            w.setPauseDisplay(*paused);
            w.toolbar().UpdatePauseButtons();
        }
    }
    ProcessError();
    w.statusBar().SetRXTXLEDs();
    const bool exactDisplay = w.core().settings().stamps.RXDataTimeStamp &&
                              w.core().settings().stamps.RXDataTimeStampFormat == 2;
    const bool exactCapture = w.core().settings().capture.CaptureTimeStamp &&
                              w.core().capture().CaptureEnabled &&
                              w.core().settings().capture.CaptureTimeStampFormat == 2;
    // With stamp format 2 in the display, or in a capture that is enabled, the tick neither polls
    // nor reads. ProcessError can still take data through takeReceivedData.
    if (!exactDisplay && !exactCapture) {
        // Polling comes first, so bytes it finds can be taken in this same tick.
        if (w.tPort() && w.core().link().PortOpen)
            w.tPort()->Poll();
        w.receive().GetReceivedData(QString());
    }
    w.statusBar().SetStatusLabels();
    CheckLineStates(false);
    const Platform::CooperativeThread *sender = w.transmit().transmitThread();
    const bool busy =
        sender && sender->state() == Platform::CooperativeThread::ThreadState::Running;
    // Equality means the wheel is in the wrong state: hidden while busy, or visible while idle.
    // Otherwise nothing is touched.
    if (w.wheelStatus()->isHidden() == busy) {
        w.wheelStatus()->setVisible(busy);
        w.wheelStatus()->update();
    }
    if (w.core().flags().RefreshDisplay) {
        if (w.core().settings().view.ViewerMode == 0)
            w.dataViews().txtData()->viewport()->update();
        else if (w.core().settings().view.ViewerMode == 1)
            w.listData()->viewport()->update();
        else if (w.core().settings().view.ViewerMode == 2)
            w.figData()->update();
    }
    // Cleared whether or not a view was repainted, so a request does not carry over into the next
    // tick.
    w.core().flags().RefreshDisplay = false;
    // The start is put off until control is back in the event loop. With the window as context, Qt
    // drops the call if the window is destroyed first.
    if (!w.core().tx().TxBuffer.isEmpty())
        QTimer::singleShot(1, &w, [this] { w.transmit().StartTXthread(); });
    settleTick();
    w.noteHandler(QStringLiteral("ConnectionTimerAction"), &w);
}
