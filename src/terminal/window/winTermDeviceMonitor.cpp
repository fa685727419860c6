// The window's watch over its serial device: a vanished open port disconnects the window, and
// its return reconnects it when the settings ask for that. A device count keeps idle steps cheap.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "platform/SerialDeviceList.h"
#include "stores/AppState.h"

void winTerm::DeviceMonitor_Action(QTimer *timer)
{
    noteHandler(QStringLiteral("DeviceMonitor_Action"), timer);
    DeviceMonitorAction(false);
    settleDeviceMonitor();
}

void winTerm::DeviceMonitorAction(bool flag)
{
    AppState *app = AppState::instance();
    DataConnection *port = tPort();
    if (!port || port->ConnectionType() != DataConnection::Serial)
        return;
    if (!app || app->Pref_SkipPortEnumeration)
        return;
    const int count = Platform::SerialDeviceList::count();
    if (count == PortCount && !LostPort)
        return;
    PortCount = count;
    const bool present = AppState::SystemHasPort(PortName);
    if (!present) {
        if (!LostPort && PortOpen) {
            LostPort = true;
            LastConnectionErrorMessage = QStringLiteral("Lost serial port");
            LogError(QStringLiteral("Brenvale - Error"),
                     QStringLiteral("Lost serial port ") + PortName, QString());
            Disconnected(flag);
        }
        return;
    }
    if (!LostPort || PortOpen)
        return;
    if (app->GetPortNumber(PortName) < 0)
        app->GetSerialPorts(false, false);
    if (AppState::SystemHasPort(PortName)) {
        LogError(QStringLiteral("Brenvale - Status"),
                 QStringLiteral("Discovered serial port ") + PortName, QString());
    }
    if (AutoReconnect) {
        IsReconnect = true;
        if (AutoReconnectDelay <= 0)
            DoConnect();
        else
            scheduleReconnect(AutoReconnectDelay);
    }
    LostPort = false;
}
