// The connection tick: the window's heartbeat, which brings the window up to date with its
// connection in a fixed order. The connection's events only flag work; it happens here (a
// loop-back's receive step excepted, which its data event queues at once).
#include "core/TerminalCore.h"
#include "terminal/HexView.h"
#include "terminal/window/winTerm.h"

#include "common/Globals.h"
#include "connection/DataConnection.h"
#include "controls/NewEditField.h"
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
    switch (ViewerMode) {
    case 0:
        CurScrollPos = txtData()->verticalScrollBar()->value();
        break;
    case 1:
        CurScrollPos = listData()->verticalScrollBar()->value();
        break;
    case 2:
        if (GraphZoomLevelX > 1) {
            CurScrollPos = figScrollX()->value();
            LastScrollPos = figScrollX()->maximum();
        } else {
            CurScrollPos = LastScrollPos;
        }
        break;
    default:
        CurScrollPos = LastScrollPos;
        break;
    }
    if (ViewerMode == 0 && UseKeywordFormatting && CurScrollPos != PreviousScrollPos) {
        NewEditField *view = txtData();
        Globals::Freeze(view);
        ApplyKeywordFormatting();
        core().flags().RefreshDisplay = true;
        PreviousScrollPos = CurScrollPos;
        Globals::UnFreeze(view);
    }
    AppState *app = AppState::instance();
    if (app && app->Pref_SmartPause) {
        if (PauseDisplay()) {
            if (CurScrollPos >= LastScrollPos && CurScrollPos > 0) {
                setPauseDisplay(false);
                UpdatePauseButtons();
            }
        } else if (CurScrollPos < LastScrollPos) {
            setPauseDisplay(true);
            UpdatePauseButtons();
        }
    }
    ProcessError();
    SetRXTXLEDs();
    const bool exactDisplay = RXDataTimeStamp && RXDataTimeStampFormat == 2;
    const bool exactCapture =
        CaptureTimeStamp && core().capture().CaptureEnabled && CaptureTimeStampFormat == 2;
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
        if (ViewerMode == 0)
            txtData()->viewport()->update();
        else if (ViewerMode == 1)
            listData()->viewport()->update();
        else if (ViewerMode == 2)
            figData()->update();
    }
    core().flags().RefreshDisplay = false;
    if (!core().tx().TxBuffer.isEmpty())
        QTimer::singleShot(1, this, &winTerm::StartTXthread);
    settleTick();
    noteHandler(QStringLiteral("ConnectionTimerAction"), this);
}
