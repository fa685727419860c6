// The window's watch over its serial device: a vanished open port disconnects the window, and
// its return reconnects it when the settings ask for that. A device count keeps idle steps cheap.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "core/TerminalCore.h"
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
    const ConnectionSettings &connection = core().settings().connection;
    AppState *app = AppState::instance();
    DataConnection *port = tPort();
    if (!port || port->ConnectionType() != DataConnection::Serial)
        return;
    if (!app || app->Pref_SkipPortEnumeration)
        return;
    const int count = Platform::SerialDeviceList::count();
    // With the count still at 3 and no port lost, the step ends here. While a port is lost the
    // name is looked up each time, so its return is noticed even if the count stays the same.
    if (count == core().link().PortCount && !core().link().LostPort)
        return;
    core().link().PortCount = count;
    const bool present = AppState::SystemHasPort(connection.PortName);
    if (!present) {
        if (!core().link().LostPort && core().link().PortOpen) {
            core().link().LostPort = true;
            core().link().LastConnectionErrorMessage = QStringLiteral("Lost serial port");
            LogError(QStringLiteral("Brenvale - Error"),
                     QStringLiteral("Lost serial port ") + connection.PortName, QString());
            // With flag false, Disconnected stops the timer and clears IsReconnect. LostPort, set
            // above, is what still lets the device's return start a reconnect.
            Disconnected(flag);
        }
        return;
    }
    if (!core().link().LostPort || core().link().PortOpen)
        return;
    // The list is refreshed first, because SetupSerialPort would otherwise ask the user about a
    // port it cannot find.
    if (app->GetPortNumber(connection.PortName) < 0)
        app->GetSerialPorts(false, false);
    if (AppState::SystemHasPort(connection.PortName)) {
        LogError(QStringLiteral("Brenvale - Status"),
                 QStringLiteral("Discovered serial port ") + connection.PortName, QString());
    }
    if (core().settings().connection.AutoReconnect) {
        // Set before either path: DoConnect reads it to keep a failure quiet, and the timer does
        // nothing without it.
        core().link().IsReconnect = true;
        if (core().settings().connection.AutoReconnectDelay <= 0)
            DoConnect();
        else
            scheduleReconnect(core().settings().connection.AutoReconnectDelay);
    }
    // Cleared even without AutoReconnect or after a failed attempt, so one loss is answered once.
    core().link().LostPort = false;
}
