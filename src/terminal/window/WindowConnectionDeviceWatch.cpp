// The window's watch over its serial device: a vanished open port disconnects the window, and
// its return reconnects it when the settings ask for that. A device count keeps idle steps cheap.
#include "terminal/window/WindowConnection.h"

#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "core/TerminalCore.h"
#include "platform/SerialDeviceList.h"
#include "stores/AppState.h"

#include <QTimer>

void WindowConnection::DeviceMonitor_Action(QTimer *timer)
{
    // The order matters: settleDeviceMonitor decides whether the watch may rest from the LostPort
    // and PortCount that DeviceMonitorAction has just updated.
    w.noteHandler(QStringLiteral("DeviceMonitor_Action"), timer);
    DeviceMonitorAction(false);
    settleDeviceMonitor();
}

// Handles both the loss and the return of the port; flag is passed to Disconnected as its "lost"
// argument.
void WindowConnection::DeviceMonitorAction(bool flag)
{
    const ConnectionSettings &connection = w.core().settings().connection;
    AppState *app = AppState::instance();
    DataConnection *port = w.tPort();
    if (!port || port->ConnectionType() != DataConnection::Serial)
        return;
    if (!app || app->Pref_SkipPortEnumeration)
        return;
    const int count = Platform::SerialDeviceList::count();
    // An unchanged count ends the step cheaply, but not while a port is lost: its return must be
    // noticed even if the count matches.
    if (count == w.core().link().PortCount && !w.core().link().LostPort)
        return;
    w.core().link().PortCount = count;
    const bool present = AppState::SystemHasPort(connection.PortName);
    if (!present) {
        // Only an open port is reported lost, and just once, since LostPort stays set until the
        // device returns or a connection is made.
        if (!w.core().link().LostPort && w.core().link().PortOpen) {
            takeReceivedData(true); // the device's last bytes come before the news of its loss
            w.core().link().LostPort = true;
            w.core().link().LastConnectionErrorMessage = QStringLiteral("Lost serial port");
            LogError(QStringLiteral("Brenvale - Error"),
                     QStringLiteral("Lost serial port ") + connection.PortName, QString());
            Disconnected(flag);
        }
        return;
    }
    if (!w.core().link().LostPort || w.core().link().PortOpen)
        return;
    if (app->GetPortNumber(connection.PortName) < 0)
        app->GetSerialPorts(false, false);
    if (AppState::SystemHasPort(connection.PortName)) {
        LogError(QStringLiteral("Brenvale - Status"),
                 QStringLiteral("Discovered serial port ") + connection.PortName, QString());
    }
    if (w.core().settings().connection.AutoReconnect) {
        // Set before either path connects; Connected() clears it again, as does a requested
        // disconnect.
        w.core().link().IsReconnect = true;
        if (w.core().settings().connection.AutoReconnectDelay <= 0)
            DoConnect();
        else
            scheduleReconnect(w.core().settings().connection.AutoReconnectDelay);
    }
    // Cleared even without automatic reconnect, so the return is logged once and the count check
    // can end later steps early.
    w.core().link().LostPort = false;
}
