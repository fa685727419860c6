// Connecting a window: the port set-up from the window's port name, the connect attempt with its
// failure reports, and the one automatic-reconnect timer of the window.
#include "terminal/window/winTerm.h"

#include "common/ErrorUtilities.h"
#include "common/MyMessageDialog.h"
#include "connection/DataConnection.h"
#include "connection/PortObject.h"
#include "connection/TCPconfig.h"
#include "core/TerminalCore.h"
#include "stores/AppState.h"
#include "terminal/window/WindowErrorTarget.h"

#include <QPointer>

namespace {

QString warningTitle(const winTerm *window)
{
    return QStringLiteral("Brenvale - Warning (%1)").arg(window->WindowTitle());
}

// Passes no error target and a fixed false where reportConnectFailure passes the notification
// setting, and does not look at ScriptIsRunning, so a running script does not silence these set-up
// warnings.
void warnWithoutWindow(const winTerm *window, const QString &message, const QString &explanation)
{
    AppState::instance()->ErrorMessage(warningTitle(window), message, explanation, nullptr, false,
                                       3);
}

// SetupSerialPort sorts the answer into three: Action opens the options, Alternate goes on with
// the port as named, and any other value counts as cancel.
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

} // namespace

// Returns true only when tPort has been closed and given its type and address, so that DoConnect
// can go straight on to Connect. The port name picks the branch: a "tcp:" or "tcpserver:" prefix
// in any letter case is parsed as a network address, "null" must match as a whole, and anything
// else is taken for a serial device. The type is set before the checks, so it changes even when
// the result is false.
bool winTerm::SetupSerialPort()
{
    const ConnectionSettings &connection = core().settings().connection;
    DataConnection *port = tPort();
    AppState *app = AppState::instance();
    if (connection.PortName.startsWith(QLatin1String("TCP:"), Qt::CaseInsensitive) ||
        connection.PortName.startsWith(QLatin1String("TCPSERVER:"), Qt::CaseInsensitive)) {
        port->setConnectionType(DataConnection::TCP);
        const std::optional<TCPconfig> config = TCPconfig::GetTCPconfig(connection.PortName);
        if (!config) {
            warnWithoutWindow(this, QStringLiteral("Invalid TCP configuration."),
                              QStringLiteral("Please specify a valid configuration via the "
                                             "Connection Settings."));
            return false;
        }
        port->Close();
        port->setTCPAddress(config->Address());
        port->setTCPPort(config->Port());
        port->setTCPisServer(config->isServer());
        port->setConnectionTimeout(connection.ConnectionTimeout);
        return true;
    }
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
        warnWithoutWindow(this,
                          QStringLiteral("There are no serial ports available on this system."),
                          QStringLiteral("Please add a compatible serial port adapter and re-scan "
                                         "the serial ports using the Connection Options."));
        return false;
    }
    int n = app->GetPortNumber(connection.PortName);
    if (n < 0) {
        switch (askAboutMissingPort(this)) {
        case MyMessageDialog::Pressed::Action:
            // The custom name is dropped because the user turned it down. False ends this attempt,
            // whatever is chosen in the options.
            core().link().CustomPortName.clear();
            DoOptions(false);
            return false;
        case MyMessageDialog::Pressed::Alternate:
            break;
        default:
            core().link().CustomPortName.clear();
            return false;
        }
        // Connecting anyway still needs a device the system can describe, because the list entry
        // added below is built from it.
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
        // The refresh just above may already have listed the name. Appending only while it is
        // still unknown keeps a second entry out of the list.
        if (app->GetPortNumber(connection.PortName) < 0)
            app->Ports.append(PortObject(*device));
        // If the lookup still does not match the name, the last entry is taken: with three ports
        // before the append, n becomes 3.
        n = app->GetPortNumber(connection.PortName);
        if (n < 0)
            n = int(app->Ports.size()) - 1; // the entry just added
        core().link().CustomPortName = connection.PortName;
    }
    port->Close();
    // Here n is a valid index, either found or that of the last entry. The reference points into
    // app->Ports, so the list must not change between this line and the next.
    const Platform::SerialDeviceInfo &device = app->Ports.at(n).Port;
    port->setDevice(device.path.isEmpty() ? device.name : device.path);
    SetPortOptions();
    return true;
}

// Makes one attempt and ends in one of three ways: Connected(), a scheduled retry or a report.
// IsReconnect tells an automatic attempt from a requested one and keeps the connect failures of
// the former from being reported.
void winTerm::DoConnect()
{
    DataConnection *port = tPort();
    // A TCP attempt lets the event loop run: a timer or a script may ask again meanwhile.
    if (!port || port->TCPisConnecting() || !SetupSerialPort())
        return;
    AppState::instance()->ClearFirstInstance(this);
    // Cleared before the attempt, so that whatever stands here afterwards belongs to this attempt.
    core().link().LastConnectionErrorMessage.clear();
    core().link().LastSerialConnectionError = 0;
    // The window may be deleted while Connect lets events run. The guarded pointer then turns
    // null, and no member may be touched before it has been tested.
    const QPointer<winTerm> self(this);
    const bool ok = port->Connect();
    if (!self)
        return; // closed and deleted while connecting
    // The window still exists but is on its way out: the port is shut again and Connected() is
    // skipped, so no connected state is set up in it.
    if (mClosing) {
        port->Close();
        return;
    }
    if (port->ConnectionType() == DataConnection::Serial && !ok) {
        const int n = port->SerialErrorCode();
        // Stored before the reconnect test, so that an attempt that ends without a report still
        // leaves its reason behind.
        core().link().LastConnectionErrorMessage = ErrorUtilities::GetSerialError(n);
        if (core().link().IsReconnect) {
            core().link().IsReconnect = false; // a returned serial port gets one attempt
            return;
        }
        reportConnectFailure(
            QStringLiteral("An Error Occured while attempting to open the port %1.")
                .arg(core().settings().connection.PortName),
            QStringLiteral("%1: %2").arg(n).arg(core().link().LastConnectionErrorMessage));
        return;
    }
    // A TCP client is judged by its connection state, a TCP server by the result of Connect, since
    // a server that has begun to listen need not have a peer yet. The Null type meets neither test
    // and goes on to Connected().
    const bool failed = port->ConnectionType() == DataConnection::TCP && !port->TCPisServer() &&
                        !port->TCPisConnected();
    const bool serverFailed =
        port->ConnectionType() == DataConnection::TCP && port->TCPisServer() && !ok;
    if (!failed && !serverFailed) {
        Connected();
        return;
    }
    const int code = port->TCPLastErrorCode();
    const QString reason =
        code != 0 ? ErrorUtilities::GetSocketError(code) : QStringLiteral("Connection timed out");
    core().link().LastConnectionErrorMessage = reason;
    // IsReconnect stays set here, unlike in the serial branch, so the timer's own test passes and
    // TCP attempts repeat until one succeeds or the flag is cleared.
    if (core().link().IsReconnect) {
        scheduleReconnect(core().settings().connection.AutoReconnectDelay);
        return;
    }
    reportConnectFailure(QStringLiteral("A TCP Connection error occured."),
                         code != 0 ? QStringLiteral("%1: %2").arg(code).arg(reason) : reason);
}

void winTerm::reportConnectFailure(const QString &message, const QString &explanation)
{
    if (core().flags().ScriptIsRunning &&
        !core().settings().connection.UseConnectionErrorNotifications)
        return;
    WindowErrorTarget target(this);
    AppState::instance()->ErrorMessage(warningTitle(this), message, explanation, &target,
                                       core().settings().connection.UseConnectionErrorNotifications,
                                       3);
}

// The timer is made on first use and then reused. Starting a running timer restarts it, so two
// requests in a row lead to one attempt. A negative delay becomes 0, which fires on the next pass
// of the event loop.
void winTerm::scheduleReconnect(int delayMs)
{
    if (!mReconnectTimer) {
        mReconnectTimer = new QTimer(this);
        mReconnectTimer->setSingleShot(true);
        // Both flags are read when the timer fires, not when it is set, so a close or a cleared
        // IsReconnect in between cancels the attempt.
        connect(mReconnectTimer, &QTimer::timeout, this, [this] {
            if (!mClosing && core().link().IsReconnect)
                DoConnect();
        });
    }
    mReconnectTimer->start(qMax(0, delayMs));
}
