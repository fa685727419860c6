// The window's connected state: entering and leaving it, the Connect command's two faces and the
// handlers of the connection's events. The events only record what happened; the tick acts,
// except for a loop-back, whose peer waits for its echo, and a connection that has read as far
// ahead as it goes.
#include "terminal/window/winTerm.h"

#include "common/BaudRateList.h"
#include "connection/DataConnection.h"
#include "core/TerminalCore.h"
#include "menus/Menu.h"
#include "platform/CooperativeThread.h"
#include "stores/AppState.h"
#include "terminal/window/ReceiveState.h"
#include "transmit/TransmitThread.h"

#include <QAction>

namespace {

using ThreadState = Platform::CooperativeThread::ThreadState;

// In UTC: the status bar subtracts these on every tick, and local times would consult the
// system's time zone each time.
QDateTime fromSeconds(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

} // namespace

void winTerm::Connected()
{
    LostPort = false;
    IsReconnect = false;
    PortOpen = true;
    // The open port's driver may have told its speed: the port information shows it.
    if (AppState *app = AppState::instance(); app && connectionType() == 0)
        app->PortCatalogue.takeNotedSpeeds();
    DisableConnectButton();
    ConnectionTime = QDateTime::currentDateTimeUtc();
    if (!TerminalRunTime.isValid())
        TerminalRunTime = ConnectionTime;
    if (core().settings().connection.ResetStatisticsWhenPortOpens) {
        ByteCountRX = 0;
        ByteCountTX = 0;
        DataPointCount = 0;
    } else if (DisconnectionTime.isValid()) {
        // The clock goes on from where it stood at the last disconnect.
        ConnectionTime =
            fromSeconds(ConnectionTime.toSecsSinceEpoch() - DisconnectionTime.toSecsSinceEpoch());
    }
    XOFFactive = false;
    TxFlowHaltedCTS = false;
    TxFlowHaltedXOFF = false;
    setPauseDisplay(false);
    ConnectionTimerAction();
    if (Platform::CooperativeThread *macro = macroThread();
        macro && macro->state() == ThreadState::Suspended)
        macro->resume();
    noteHandler(QStringLiteral("Connected"), this);
}

void winTerm::Disconnected(bool lost)
{
    if (!lost) {
        // A requested disconnect or a close ends any automatic reconnect.
        if (mReconnectTimer)
            mReconnectTimer->stop();
        IsReconnect = false;
    }
    TxCancel = true;
    if (TransmitThread *sender = txThread())
        sender->Cancel = true;
    if (Platform::CooperativeThread *macro = macroThread();
        macro && macro->state() != ThreadState::NotRunning)
        macro->pause();
    if (DataConnection *port = tPort())
        port->Reset();
    TxBuffer.clear();
    if (lost)
        KillTXthread();
    else
        DoClearBreak();
    PortOpen = false;
    if (DataConnection *port = tPort())
        port->Close();
    if (mWinSendProgress)
        mWinSendProgress->close();
    if (lost)
        QTimer::singleShot(1000, this, &winTerm::EnableConnectButton);
    else
        EnableConnectButton();
    setPauseDisplay(false);
    ConnectionTimerAction();
    if (ConnectionTime.isValid()) {
        DisconnectionTime =
            fromSeconds(QDateTime::currentSecsSinceEpoch() - ConnectionTime.toSecsSinceEpoch());
    } else {
        DisconnectionTime = QDateTime();
    }
    noteHandler(QStringLiteral("Disconnected"), this, lost ? 1 : 0);
}

void winTerm::DoDisconnect()
{
    // The user ended the connection: the status shows no fault of it.
    LastConnectionErrorMessage.clear();
    Disconnected(false);
}

// The menu bar is shared by every window: its Connect item shows the state of the window the
// menu is open for, never that of whichever window connected last.
void winTerm::EnableConnectButton()
{
    UpdateConnButtons();
    Menu::instance()->windowChanged(this);
}

void winTerm::DisableConnectButton()
{
    UpdateConnButtons();
    Menu::instance()->windowChanged(this);
}

void winTerm::tPort_DataReceived(DataConnection *connection)
{
    if (core().settings().receive.PlayRXsound) {
        const int count = int(connection->RXBytesAvailable());
        const bool due = RXDataAvailable ? LastByteCount < count : count > 0;
        LastByteCount = count;
        if (due)
            DoPlayRXSound();
    }
    RXDataAvailable = true;
    wakeTick();
    noteHandler(QStringLiteral("tPort_DataReceived"), connection);
    if (WaitingForRemoteEcho)
        return;
    const bool exactDisplay = core().settings().stamps.RXDataTimeStamp &&
                              core().settings().stamps.RXDataTimeStampFormat == 2;
    const bool exactCapture = core().settings().capture.CaptureTimeStamp && CaptureEnabled &&
                              core().settings().capture.CaptureTimeStampFormat == 2;
    if (exactDisplay || exactCapture)
        QTimer::singleShot(10, this, [this] { GetReceivedData(QString()); });
    else if (core().settings().receive.LoopbackRXData || connection->readBufferFull())
        ReceiveState::receiveSoon(*this);
}

void winTerm::tPort_Error(DataConnection *connection, int errorNumber)
{
    SerialErrorOccured = true;
    LastSerialConnectionError = errorNumber;
    wakeTick();
    noteHandler(QStringLiteral("tPort_Error"), connection);
}

void winTerm::tPort_LineStateChanged(DataConnection *connection, int)
{
    if (!Platform::CooperativeThread::current())
        CheckLineStates(true);
    wakeTick();
    noteHandler(QStringLiteral("tPort_LineStateChanged"), connection);
}

void winTerm::tPort_Connected(DataConnection *connection)
{
    connection->setTCPisListening(false);
    wakeTick();
    noteHandler(QStringLiteral("tPort_Connected"), connection);
}

void winTerm::GetBaudRates()
{
    // The application reads "baudrates.ini" again, so a changed file reaches this window now.
    AppState *app = AppState::instance();
    app->GetBaudrates();
    BaudRates = BaudRateList::windowRates(app->BaudRates, CustomBaudrate);
    noteHandler(QStringLiteral("GetBaudRates"), this);
}
