// The window's connected state: entering and leaving it, the Connect command's two faces and the
// handlers of the connection's events. The events only record what happened; the tick acts,
// except for a loop-back, whose peer waits for its echo, and a connection that has read as far
// ahead as it goes.
#include "terminal/window/WindowToolbar.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/winTerm.h"
#include "terminal/window/WindowCapture.h"

#include "common/BaudRateList.h"
#include "connection/DataConnection.h"
#include "core/TerminalCore.h"
#include "menus/Menu.h"
#include "platform/CooperativeThread.h"
#include "stores/AppState.h"
#include "terminal/window/ReceiveState.h"
#include "terminal/window/WindowTransmit.h"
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
    core().link().LostPort = false;
    core().link().IsReconnect = false;
    core().link().PortOpen = true;
    // The open port's driver may have told its speed: the port information shows it.
    if (AppState *app = AppState::instance(); app && connectionType() == 0)
        app->PortCatalogue.takeNotedSpeeds();
    DisableConnectButton();
    core().link().ConnectionTime = QDateTime::currentDateTimeUtc();
    if (!core().link().TerminalRunTime.isValid())
        core().link().TerminalRunTime = core().link().ConnectionTime;
    if (core().settings().connection.ResetStatisticsWhenPortOpens) {
        core().counters().ByteCountRX = 0;
        core().counters().ByteCountTX = 0;
        core().counters().DataPointCount = 0;
    } else if (core().link().DisconnectionTime.isValid()) {
        // The clock goes on from where it stood at the last disconnect.
        core().link().ConnectionTime =
            fromSeconds(core().link().ConnectionTime.toSecsSinceEpoch() -
                        core().link().DisconnectionTime.toSecsSinceEpoch());
    }
    core().flow().XOFFactive = false;
    core().flow().TxFlowHaltedCTS = false;
    core().flow().TxFlowHaltedXOFF = false;
    setPauseDisplay(false);
    ConnectionTimerAction();
    if (Platform::CooperativeThread *macro = transmit().macroThread();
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
        core().link().IsReconnect = false;
    }
    core().tx().TxCancel = true;
    if (TransmitThread *sender = txThread())
        sender->Cancel = true;
    if (Platform::CooperativeThread *macro = transmit().macroThread();
        macro && macro->state() != ThreadState::NotRunning)
        macro->pause();
    if (DataConnection *port = tPort())
        port->Reset();
    core().tx().TxBuffer.clear();
    if (lost)
        transmit().KillTXthread();
    else
        DoClearBreak();
    core().link().PortOpen = false;
    if (DataConnection *port = tPort())
        port->Close();
    if (transmit().winSendProgress())
        transmit().winSendProgress()->close();
    if (lost)
        QTimer::singleShot(1000, this, &winTerm::EnableConnectButton);
    else
        EnableConnectButton();
    setPauseDisplay(false);
    ConnectionTimerAction();
    if (core().link().ConnectionTime.isValid()) {
        core().link().DisconnectionTime = fromSeconds(
            QDateTime::currentSecsSinceEpoch() - core().link().ConnectionTime.toSecsSinceEpoch());
    } else {
        core().link().DisconnectionTime = QDateTime();
    }
    noteHandler(QStringLiteral("Disconnected"), this, lost ? 1 : 0);
}

void winTerm::DoDisconnect()
{
    // The user ended the connection: the status shows no fault of it.
    core().link().LastConnectionErrorMessage.clear();
    Disconnected(false);
}

// The menu bar is shared by every window: its Connect item shows the state of the window the
// menu is open for, never that of whichever window connected last.
void winTerm::EnableConnectButton()
{
    toolbar().UpdateConnButtons();
    Menu::instance()->windowChanged(this);
}

void winTerm::DisableConnectButton()
{
    toolbar().UpdateConnButtons();
    Menu::instance()->windowChanged(this);
}

void winTerm::tPort_DataReceived(DataConnection *connection)
{
    if (core().settings().receive.PlayRXsound) {
        const int count = int(connection->RXBytesAvailable());
        const bool due =
            core().flow().RXDataAvailable ? core().counters().LastByteCount < count : count > 0;
        core().counters().LastByteCount = count;
        if (due)
            receive().DoPlayRXSound();
    }
    core().flow().RXDataAvailable = true;
    wakeTick();
    noteHandler(QStringLiteral("tPort_DataReceived"), connection);
    if (core().flow().WaitingForRemoteEcho)
        return;
    const bool exactDisplay = core().settings().stamps.RXDataTimeStamp &&
                              core().settings().stamps.RXDataTimeStampFormat == 2;
    const bool exactCapture = core().settings().capture.CaptureTimeStamp &&
                              core().capture().CaptureEnabled &&
                              core().settings().capture.CaptureTimeStampFormat == 2;
    if (exactDisplay || exactCapture)
        QTimer::singleShot(10, this, [this] { receive().GetReceivedData(QString()); });
    else if (core().settings().receive.LoopbackRXData || connection->readBufferFull())
        ReceiveState::receiveSoon(*this);
}

void winTerm::tPort_Error(DataConnection *connection, int errorNumber)
{
    core().link().SerialErrorOccured = true;
    core().link().LastSerialConnectionError = errorNumber;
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
    core().link().BaudRates =
        BaudRateList::windowRates(app->BaudRates, core().link().CustomBaudrate);
    noteHandler(QStringLiteral("GetBaudRates"), this);
}
