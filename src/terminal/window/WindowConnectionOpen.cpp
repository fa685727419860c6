// Connecting a window: the port set-up from the window's port name, the connect attempt with its
// failure reports, the one automatic-reconnect timer of the window, and the port a loaded
// settings file names made ready.
#include "terminal/window/WindowConnection.h"

#include "terminal/window/winTerm.h"

#include "common/ErrorUtilities.h"
#include "common/MyMessageDialog.h"
#include "connection/DataConnection.h"
#include "connection/PortObject.h"
#include "connection/SerialPortCatalogue.h"
#include "connection/TCPconfig.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "platform/MessageDialog.h"
#include "stores/AppState.h"
#include "terminal/window/WindowErrorTarget.h"

#include <QPointer>
#include <QTimer>

namespace {

// Takes a window from the port name in its settings to a connection attempt and deals with the
// outcome. DoConnect lets SetupSerialPort pick the connection kind and configure the port, calls
// Connect, and ends in Connected, a failure report or a timed retry. IsReconnect in the core's
// link state decides between report and retry, and the timer's callback leads back into DoConnect.
// preparePort and askForMissingPort stand apart from this path: they set the kind and settle a
// missing port without opening anything.
QString warningTitle(const winTerm *window)
{
    return QStringLiteral("Brenvale - Warning (%1)").arg(window->WindowTitle());
}

// Passes no error target and does not look at ScriptIsRunning, so unlike reportConnectFailure it
// also speaks up while a script runs.
void warnWithoutWindow(const winTerm *window, const QString &message, const QString &explanation)
{
    AppState::instance()->ErrorMessage(warningTitle(window), message, explanation, nullptr, false,
                                       3);
}

// SetupSerialPort acts on the button returned: Action opens the options, Alternate goes on with
// the named device, and anything else gives up.
MyMessageDialog::Pressed askAboutMissingPort(winTerm *window)
{
    MyMessageDialog dialog;
    dialog.Icon = Platform::DialogIcon::Caution;
    dialog.ActionButton.Caption = QStringLiteral("Select a different port...");
    dialog.CancelButton.Visible = true;
    dialog.AlternateActionButton.Visible = true;
    dialog.AlternateActionButton.Caption = QStringLiteral("Attempt to connect anyway");
    dialog.Title = warningTitle(window);
    dialog.Message = QStringLiteral("The current serial port selection is not valid.");
    dialog.Explanation =
        QStringLiteral("The specified serial port does not appear to be valid. Please reconnect "
                       "your serial port device or select a different port.");
    return dialog.ShowModalWithin(window);
}

// Without an AppState the system is asked directly, so the check still gives an answer.
bool portAvailable(const QString &name)
{
    AppState *app = AppState::instance();
    return app ? app->IsPortAvailable(name) : SerialPortCatalogue::SystemHasPort(name);
}

} // namespace

// True means the port is configured and closed, ready for Connect. False ends the attempt, after a
// warning or a choice by the user. The window's port is used unchecked, so the caller must have
// tested it, as DoConnect does.
bool WindowConnection::SetupSerialPort()
{
    const ConnectionSettings &connection = w.core().settings().connection;
    DataConnection *port = w.tPort();
    AppState *app = AppState::instance();
    // Only the prefix is tested here, so a malformed TCP name gets the TCP warning below instead
    // of being looked up as a serial port.
    if (connection.PortName.startsWith(QLatin1String("TCP:"), Qt::CaseInsensitive) ||
        connection.PortName.startsWith(QLatin1String("TCPSERVER:"), Qt::CaseInsensitive)) {
        port->setConnectionType(DataConnection::TCP);
        const std::optional<TCPconfig> config = TCPconfig::GetTCPconfig(connection.PortName);
        if (!config) {
            warnWithoutWindow(&w, QStringLiteral("Invalid TCP configuration."),
                              QStringLiteral("Please specify a valid configuration via the "
                                             "Connection Settings."));
            return false;
        }
        // An existing connection is closed before its address, port and role are replaced.
        port->Close();
        port->setTCPAddress(config->Address());
        port->setTCPPort(config->Port());
        port->setTCPisServer(config->isServer());
        port->setConnectionTimeout(connection.ConnectionTimeout);
        return true;
    }
    // The whole name must match, in upper or lower case: "null" qualifies, while "NULL2" is
    // treated as a serial port.
    if (connection.PortName.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
        port->setConnectionType(DataConnection::Null);
        port->Close();
        return true;
    }
    port->setConnectionType(DataConnection::Serial);
    // A terminal device the user named by its path is a port even on a machine without any.
    if (app->Ports.isEmpty() && connection.PortName.startsWith(QLatin1Char('/')))
        app->IsPortAvailable(connection.PortName);
    if (app->Ports.isEmpty()) {
        warnWithoutWindow(&w, QStringLiteral("There are no serial ports available on this system."),
                          QStringLiteral("Please add a compatible serial port adapter and re-scan "
                                         "the serial ports using the Connection Options."));
        return false;
    }
    // A negative number means the name is not in the list; otherwise it is the index used for the
    // device below.
    int n = app->GetPortNumber(connection.PortName);
    if (n < 0) {
        switch (askAboutMissingPort(&w)) {
        case MyMessageDialog::Pressed::Action:
            w.core().link().CustomPortName.clear();
            // Whatever the user picks in the options, this attempt ends here, and a new DoConnect
            // has to use the new port.
            w.DoOptions(false);
            return false;
        case MyMessageDialog::Pressed::Alternate:
            break;
        default:
            w.core().link().CustomPortName.clear();
            return false;
        }
        // Connecting anyway still needs a device the system knows by that name; the choice only
        // gets past the application's own list.
        const auto device = Platform::SerialDeviceList::deviceWithName(connection.PortName);
        if (!device) {
            // Tell the user why nothing opens rather than ending silently.
            reportConnectFailure(
                QStringLiteral("An Error Occured while attempting to open the port %1.")
                    .arg(connection.PortName),
                QStringLiteral("The system has no serial device of that name."));
            return false;
        }
        // Should the path have become a terminal device meanwhile, it is listed from now on.
        if (Platform::SerialDeviceList::addNamedPath(connection.PortName))
            app->GetSerialPorts(false, false);
        // The list may have been rebuilt just above, so the entry is added only if the name is
        // still missing, which avoids a duplicate.
        if (app->GetPortNumber(connection.PortName) < 0)
            app->Ports.append(PortObject(*device));
        // The number found earlier was negative and the list may have changed, so the index is
        // looked up afresh. If the name still does not match, the last entry is the one just
        // appended: with 3 ports, that is index 2.
        n = app->GetPortNumber(connection.PortName);
        if (n < 0)
            n = int(app->Ports.size()) - 1; // the entry just added
        w.core().link().CustomPortName = connection.PortName;
    }
    port->Close();
    // This refers to an element inside the Ports list, so the list must not change until setDevice
    // has read it.
    const Platform::SerialDeviceInfo &device = app->Ports.at(n).Port;
    // The path is preferred, and the bare name serves when the device has none.
    port->setDevice(device.path.isEmpty() ? device.name : device.path);
    SetPortOptions();
    return true;
}

void WindowConnection::DoConnect()
{
    DataConnection *port = w.tPort();
    // A TCP attempt lets the event loop run: a timer or a script may ask again meanwhile.
    if (!port || port->TCPisConnecting() || !SetupSerialPort())
        return;
    AppState::instance()->ClearFirstInstance(&w);
    // The old message and code are cleared before Connect, so that ProcessError does not later act
    // on an error from an earlier connection.
    w.core().link().LastConnectionErrorMessage.clear();
    w.core().link().LastSerialConnectionError = 0;
    const QPointer<winTerm> self(&w);
    const bool ok = port->Connect();
    // When the window is gone, w, port and this object can no longer be relied on, so nothing but
    // the local pointer is touched before returning.
    if (!self)
        return; // closed and deleted while connecting
    // A window that began to close while Connect ran must not be left with an open port, even if
    // the attempt succeeded.
    if (w.isClosing()) {
        port->Close();
        return;
    }
    if (port->ConnectionType() == DataConnection::Serial && !ok) {
        const int n = port->SerialErrorCode();
        w.core().link().LastConnectionErrorMessage = ErrorUtilities::GetSerialError(n);
        // The reason is already stored above, but a failed reconnect is not reported. Clearing the
        // flag means a later failed attempt is treated as an ordinary one and reported.
        if (w.core().link().IsReconnect) {
            w.core().link().IsReconnect = false; // a returned serial port gets one attempt
            return;
        }
        reportConnectFailure(
            QStringLiteral("An Error Occured while attempting to open the port %1.")
                .arg(w.core().settings().connection.PortName),
            QStringLiteral("%1: %2").arg(n).arg(w.core().link().LastConnectionErrorMessage));
        return;
    }
    // A TCP client is judged by whether it is connected, not by the result of Connect. A server
    // has no peer yet while it listens, so for it the result counts.
    const bool failed = port->ConnectionType() == DataConnection::TCP && !port->TCPisServer() &&
                        !port->TCPisConnected();
    const bool serverFailed =
        port->ConnectionType() == DataConnection::TCP && port->TCPisServer() && !ok;
    // A Null connection always arrives here as a success, since both tests above apply to TCP
    // only.
    if (!failed && !serverFailed) {
        Connected();
        return;
    }
    const int code = port->TCPLastErrorCode();
    // A failure without an error code is taken as a timeout, and the report then shows the text
    // alone, without a number.
    const QString reason =
        code != 0 ? ErrorUtilities::GetSocketError(code) : QStringLiteral("Connection timed out");
    w.core().link().LastConnectionErrorMessage = reason;
    // IsReconnect stays set here, unlike in the serial case, so the timer's callback tries again
    // and each failed attempt schedules the next.
    if (w.core().link().IsReconnect) {
        scheduleReconnect(w.core().settings().connection.AutoReconnectDelay);
        return;
    }
    reportConnectFailure(QStringLiteral("A TCP Connection error occured."),
                         code != 0 ? QStringLiteral("%1: %2").arg(code).arg(reason) : reason);
}

// Silent while a script runs, unless error notifications are switched on. After a failed Connect
// the reason is still in LastConnectionErrorMessage, because DoConnect stores it before calling
// this.
void WindowConnection::reportConnectFailure(const QString &message, const QString &explanation)
{
    if (w.core().flags().ScriptIsRunning &&
        !w.core().settings().connection.UseConnectionErrorNotifications)
        return;
    WindowErrorTarget target(&w);
    AppState::instance()->ErrorMessage(
        warningTitle(&w), message, explanation, &target,
        w.core().settings().connection.UseConnectionErrorNotifications, 3);
}

// The single timer is created on first use and reused. Starting it while it runs begins the wait
// anew, so at most one attempt is pending: a second call with 5000 made after 2 seconds fires 5
// seconds after that second call.
void WindowConnection::scheduleReconnect(int delayMs)
{
    if (!mReconnectTimer) {
        mReconnectTimer = new QTimer(this);
        mReconnectTimer->setSingleShot(true);
        connect(mReconnectTimer, &QTimer::timeout, this, [this] {
            // Both conditions are tested when the timer fires, since the window may start closing
            // or the reconnect be called off during the wait.
            if (!w.isClosing() && w.core().link().IsReconnect)
                DoConnect();
        });
    }
    // A negative delay becomes 0, which fires as soon as the event loop gets to it.
    mReconnectTimer->start(qMax(0, delayMs));
}

bool WindowConnection::AutoConnect()
{
    return w.core().settings().connection.AutoConnect;
}

// Sets the connection's kind from the port name; false when a serial port is missing (after
// asking the user what to do unless that is switched off).
bool WindowConnection::preparePort()
{
    const ConnectionSettings &connection = w.core().settings().connection;
    // A name that does not parse as TCP is tried as NULL and then as serial, with no TCP warning.
    // The connection timeout is not set here; SetupSerialPort does that when connecting.
    if (const auto tcp = TCPconfig::GetTCPconfig(connection.PortName)) {
        w.tPort()->setConnectionType(DataConnection::TCP);
        w.tPort()->setTCPAddress(tcp->Address());
        w.tPort()->setTCPPort(tcp->Port());
        w.tPort()->setTCPisServer(tcp->isServer());
        return true;
    }
    if (connection.PortName.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
        w.tPort()->setConnectionType(DataConnection::Null);
        return true;
    }
    w.tPort()->setConnectionType(DataConnection::Serial);
    if (portAvailable(connection.PortName))
        return true;
    // With a script running or the check switched off, no dialog opens and the caller just learns
    // that the port is missing.
    if (w.core().flags().ScriptIsRunning || connection.SkipPortCheck)
        return false;
    return askForMissingPort();
}

// Asks what to do about a serial port that is not there; true only when the user applied a
// port in the options dialog opened from the question about a missing port name.
bool WindowConnection::askForMissingPort()
{
    // Taken as a writable reference because some answers below replace PortName in the settings
    // themselves.
    ConnectionSettings &connection = w.core().settings().connection;
    const QString title = QStringLiteral("Brenvale - Warning (%1)").arg(w.WindowTitle());
    Platform::DialogRequest request;
    request.title = title;
    request.parent = &w;
    if (connection.PortName.trimmed().isEmpty()) {
        request.message = QStringLiteral("No serial port specified.\n\nWould you like to select "
                                         "a serial port now?");
        request.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
        request.defaultButton = 0;
        request.escapeButton = 1;
        request.icon = Platform::DialogIcon::Question;
        // The result is the index of the button, so 0 is Yes; No and the escape key both give 1
        // and leave the settings as they are.
        if (Platform::showDialog(request) != 0)
            return false;
        w.activateWindow();
        w.DoOptions(true);
        // The dialog marks the window changed when the user applied a port.
        if (w.ContentsChanged())
            return true;
        // The options were left without a change, so the default port is filled in, but false
        // still tells the caller that the user applied none.
        connection.PortName = w.settings().defaultPortName();
        return false;
    }
    request.message =
        QStringLiteral("The serial port \"%1\" is not available.").arg(connection.PortName);
    request.explanation =
        QStringLiteral("The specified serial port could not be found. Please reconnect your serial "
                       "port device or select a different port.");
    request.buttons = {QStringLiteral("Select a different port..."),
                       QStringLiteral("Use the first available (default) port"),
                       QStringLiteral("Cancel")};
    request.defaultButton = 0;
    request.escapeButton = 2;
    request.icon = Platform::DialogIcon::Caution;
    // All three answers lead to false, even when a port is picked in the options or the default is
    // taken. Cancel and escape keep the missing name in the settings and also note it as
    // CustomPortName.
    switch (Platform::showDialog(request)) {
    case 0:
        w.DoOptions(false);
        break;
    case 1:
        connection.PortName = w.settings().defaultPortName();
        break;
    default:
        w.core().link().CustomPortName = connection.PortName;
        break;
    }
    return false;
}
