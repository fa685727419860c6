// The window's side of its connection: the timers' ticks and the connection's events.
// The connect, tick and line-state logic is built with the window-connection work; until then
// these handlers only record that they ran.
#include "terminal/winTerm.h"

#include "connection/DataConnection.h"

void winTerm::Disconnected(bool reconnect)
{
    PortOpen = false;
    noteHandler(QStringLiteral("Disconnected"), this, reconnect ? 1 : 0);
}

void winTerm::GetBaudRates()
{
    noteHandler(QStringLiteral("GetBaudRates"), this);
}

void winTerm::ConnectionTimerAction()
{
    noteHandler(QStringLiteral("ConnectionTimerAction"), this);
}

void winTerm::ConnectionTimer_Action(QTimer *timer)
{
    noteHandler(QStringLiteral("ConnectionTimer_Action"), timer);
    ConnectionTimerAction();
}

void winTerm::DeviceMonitor_Action(QTimer *timer)
{
    noteHandler(QStringLiteral("DeviceMonitor_Action"), timer);
}

void winTerm::tPort_DataReceived(DataConnection *connection)
{
    noteHandler(QStringLiteral("tPort_DataReceived"), connection);
}

void winTerm::tPort_Error(DataConnection *connection, int errorNumber)
{
    SerialErrorOccured = true;
    LastSerialConnectionError = errorNumber;
    noteHandler(QStringLiteral("tPort_Error"), connection);
}

void winTerm::tPort_LineStateChanged(DataConnection *connection, int)
{
    noteHandler(QStringLiteral("tPort_LineStateChanged"), connection);
}

void winTerm::tPort_Connected(DataConnection *connection)
{
    connection->setTCPisListening(false);
    noteHandler(QStringLiteral("tPort_Connected"), connection);
}
