// The connection tick: the window's heartbeat, which brings the window up to date with its
// connection in a fixed order. The connection's events only flag work; it happens here (a
// loop-back's receive step excepted, which its data event queues at once).
#include "terminal/HexView.h"
#include "terminal/window/WindowChart.h"
#include "terminal/window/winTerm.h"

#include "common/Globals.h"
#include "connection/DataConnection.h"
#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "platform/CooperativeThread.h"
#include "stores/AppState.h"
#include "terminal/ProgressWheel.h"

#include <QScrollBar>

void winTerm::ConnectionTimer_Action(QTimer *timer)
{
    noteHandler(QStringLiteral("ConnectionTimer_Action"), timer);
    ConnectionTimerAction();
}

void winTerm::ConnectionTimerAction()
{
    winTitle = WindowTitle();
    switch (core().settings().view.ViewerMode) {
    case 0:
        mScroll.setCurScrollPos(txtData()->verticalScrollBar()->value());
        break;
    case 1:
        mScroll.setCurScrollPos(listData()->verticalScrollBar()->value());
        break;
    case 2:
        if (chart().chartZoom().zoomedX()) {
            mScroll.setCurScrollPos(figScrollX()->value());
            mScroll.setLastScrollPos(figScrollX()->maximum());
        } else {
            mScroll.setCurScrollPos(mScroll.LastScrollPos());
        }
        break;
    default:
        mScroll.setCurScrollPos(mScroll.LastScrollPos());
        break;
    }
    if (core().settings().view.ViewerMode == 0 && core().settings().receive.UseKeywordFormatting &&
        mScroll.movedSinceFormatting()) {
        NewEditField *view = txtData();
        Globals::Freeze(view);
        ApplyKeywordFormatting();
        core().flags().RefreshDisplay = true;
        mScroll.markFormatted();
        Globals::UnFreeze(view);
    }
    AppState *app = AppState::instance();
    if (app && app->Pref_SmartPause) {
        if (const std::optional<bool> paused = mScroll.pauseWanted(PauseDisplay())) {
            setPauseDisplay(*paused);
            UpdatePauseButtons();
        }
    }
    ProcessError();
    SetRXTXLEDs();
    const bool exactDisplay = core().settings().stamps.RXDataTimeStamp &&
                              core().settings().stamps.RXDataTimeStampFormat == 2;
    const bool exactCapture = core().settings().capture.CaptureTimeStamp &&
                              core().capture().CaptureEnabled &&
                              core().settings().capture.CaptureTimeStampFormat == 2;
    if (!exactDisplay && !exactCapture) {
        if (tPort() && core().link().PortOpen)
            tPort()->Poll();
        GetReceivedData(QString());
    }
    SetStatusLabels();
    CheckLineStates(false);
    const Platform::CooperativeThread *sender = transmitThread();
    const bool busy =
        sender && sender->state() == Platform::CooperativeThread::ThreadState::Running;
    if (wheelStatus()->isHidden() == busy) {
        wheelStatus()->setVisible(busy);
        wheelStatus()->update();
    }
    if (core().flags().RefreshDisplay) {
        if (core().settings().view.ViewerMode == 0)
            txtData()->viewport()->update();
        else if (core().settings().view.ViewerMode == 1)
            listData()->viewport()->update();
        else if (core().settings().view.ViewerMode == 2)
            figData()->update();
    }
    core().flags().RefreshDisplay = false;
    if (!core().tx().TxBuffer.isEmpty())
        QTimer::singleShot(1, this, &winTerm::StartTXthread);
    settleTick();
    noteHandler(QStringLiteral("ConnectionTimerAction"), this);
}
