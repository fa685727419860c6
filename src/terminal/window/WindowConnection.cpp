// The window's connected state: entering and leaving it, the Connect command's two faces and the
// handlers of the connection's events. The events only record what happened; the tick acts,
// except for a loop-back, whose peer waits for its echo, a connection that has read as far ahead
// as it goes, and a TCP server's client that left, whose successor waits.
#include "terminal/window/WindowConnection.h"

#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/WindowToolbar.h"
#include "terminal/window/WindowTransmit.h"
#include "terminal/window/winTerm.h"

#include "common/BaudRateList.h"
#include "connection/DataConnection.h"
#include "core/TerminalCore.h"
#include "menus/Menu.h"
#include "platform/CooperativeThread.h"
#include "stores/AppState.h"
#include "terminal/window/ReceiveState.h"
#include "transfer/FileTransferState.h"
#include "transmit/TransmitThread.h"

#include <QAction>
#include <QTimer>

namespace {

using ThreadState = Platform::CooperativeThread::ThreadState;

// In UTC: the status bar subtracts these on every tick, and local times would consult the
// system's time zone each time.
QDateTime fromSeconds(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

} // namespace

WindowConnection::WindowConnection(winTerm &window)
    : w(window)
{}

void WindowConnection::Connected()
{
    // What an earlier connection said asks nothing of a transfer on this one.
    w.receive().receiveState().receiverRequest.forget();
    w.core().link().LostPort = false;
    w.core().link().IsReconnect = false;
    w.core().link().PortOpen = true;
    // The open port's driver may have told its speed: the port information shows it.
    if (AppState *app = AppState::instance(); app && w.connectionType() == 0)
        app->PortCatalogue.takeNotedSpeeds();
    DisableConnectButton();
    w.core().link().ConnectionTime = QDateTime::currentDateTimeUtc();
    if (!w.core().link().TerminalRunTime.isValid())
        w.core().link().TerminalRunTime = w.core().link().ConnectionTime;
    if (w.core().settings().connection.ResetStatisticsWhenPortOpens) {
        w.core().counters().ByteCountRX = 0;
        w.core().counters().ByteCountTX = 0;
        w.core().counters().DataPointCount = 0;
    } else if (w.core().link().DisconnectionTime.isValid()) {
        // The clock goes on from where it stood at the last disconnect.
        w.core().link().ConnectionTime =
            fromSeconds(w.core().link().ConnectionTime.toSecsSinceEpoch() -
                        w.core().link().DisconnectionTime.toSecsSinceEpoch());
    }
    w.core().flow().XOFFactive = false;
    w.core().flow().TxFlowHaltedCTS = false;
    w.core().flow().TxFlowHaltedXOFF = false;
    w.setPauseDisplay(false);
    ConnectionTimerAction();
    if (Platform::CooperativeThread *macro = w.transmit().macroThread();
        macro && macro->state() == ThreadState::Suspended)
        macro->resume();
    w.noteHandler(QStringLiteral("Connected"), &w);
}

void WindowConnection::Disconnected(bool lost)
{
    takeReceivedData(true);
    // A transfer still running is ended here, while its peer can still be told.
    w.fileTransfer().abandon();
    if (!lost) {
        // A requested disconnect or a close ends any automatic reconnect.
        if (mReconnectTimer)
            mReconnectTimer->stop();
        w.core().link().IsReconnect = false;
    }
    w.core().tx().TxCancel = true;
    if (TransmitThread *sender = w.txThread())
        sender->Cancel = true;
    if (Platform::CooperativeThread *macro = w.transmit().macroThread();
        macro && macro->state() != ThreadState::NotRunning)
        macro->pause();
    if (DataConnection *port = w.tPort())
        port->Reset();
    w.core().tx().TxBuffer.clear();
    if (lost)
        w.transmit().KillTXthread();
    else
        DoClearBreak();
    w.core().link().PortOpen = false;
    if (DataConnection *port = w.tPort())
        port->Close();
    if (w.transmit().winSendProgress())
        w.transmit().winSendProgress()->close();
    if (lost)
        QTimer::singleShot(1000, this, [this] { EnableConnectButton(); });
    else
        EnableConnectButton();
    w.setPauseDisplay(false);
    ConnectionTimerAction();
    if (w.core().link().ConnectionTime.isValid()) {
        w.core().link().DisconnectionTime = fromSeconds(
            QDateTime::currentSecsSinceEpoch() - w.core().link().ConnectionTime.toSecsSinceEpoch());
    } else {
        w.core().link().DisconnectionTime = QDateTime();
    }
    w.noteHandler(QStringLiteral("Disconnected"), &w, lost ? 1 : 0);
}

void WindowConnection::DoDisconnect()
{
    // The user ended the connection: the status shows no fault of it.
    w.core().link().LastConnectionErrorMessage.clear();
    Disconnected(false);
}

// The menu bar is shared by every window: its Connect item shows the state of the window the
// menu is open for, never that of whichever window connected last.
void WindowConnection::EnableConnectButton()
{
    w.toolbar().UpdateConnButtons();
    Menu::instance()->windowChanged(&w);
}

void WindowConnection::DisableConnectButton()
{
    w.toolbar().UpdateConnButtons();
    Menu::instance()->windowChanged(&w);
}

void WindowConnection::tPort_DataReceived(DataConnection *connection)
{
    if (w.core().settings().receive.PlayRXsound) {
        const int count = int(connection->RXBytesAvailable());
        const bool due =
            w.core().flow().RXDataAvailable ? w.core().counters().LastByteCount < count : count > 0;
        w.core().counters().LastByteCount = count;
        if (due)
            w.receive().DoPlayRXSound();
    }
    w.core().flow().RXDataAvailable = true;
    wakeTick();
    w.noteHandler(QStringLiteral("tPort_DataReceived"), connection);
    if (w.core().flow().WaitingForRemoteEcho)
        return;
    const bool exactDisplay = w.core().settings().stamps.RXDataTimeStamp &&
                              w.core().settings().stamps.RXDataTimeStampFormat == 2;
    const bool exactCapture = w.core().settings().capture.CaptureTimeStamp &&
                              w.core().capture().CaptureEnabled &&
                              w.core().settings().capture.CaptureTimeStampFormat == 2;
    if (exactDisplay || exactCapture)
        QTimer::singleShot(10, this, [this] { w.receive().GetReceivedData(QString()); });
    else if (const bool due = connection->readAheadDue();
             due || w.core().settings().receive.LoopbackRXData)
        ReceiveState::receiveSoon(w, due);
}

void WindowConnection::tPort_Error(DataConnection *connection, int errorNumber)
{
    w.core().link().SerialErrorOccured = true;
    w.core().link().LastSerialConnectionError = errorNumber;
    wakeTick();
    w.noteHandler(QStringLiteral("tPort_Error"), connection);
    // A server's client that left is handled now, not at the next tick: the next client waits
    // for it.
    if (connection->ConnectionType() == DataConnection::TCP && connection->TCPisServer())
        QTimer::singleShot(0, this, [this] { ProcessError(); });
}

void WindowConnection::tPort_LineStateChanged(DataConnection *connection, int)
{
    if (!Platform::CooperativeThread::current())
        CheckLineStates(true);
    wakeTick();
    w.noteHandler(QStringLiteral("tPort_LineStateChanged"), connection);
}

void WindowConnection::tPort_Connected(DataConnection *connection)
{
    connection->setTCPisListening(false);
    wakeTick();
    w.noteHandler(QStringLiteral("tPort_Connected"), connection);
}

void WindowConnection::GetBaudRates()
{
    // The application reads "baudrates.ini" again, so a changed file reaches this window now.
    AppState *app = AppState::instance();
    app->GetBaudrates();
    w.core().link().BaudRates =
        BaudRateList::windowRates(app->BaudRates, w.core().link().CustomBaudrate);
    w.noteHandler(QStringLiteral("GetBaudRates"), &w);
}
