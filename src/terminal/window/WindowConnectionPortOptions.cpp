// Port options, the handling of connection errors by kind and code, and the window's error log.
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowReceive.h"

#include "terminal/window/winTerm.h"

#include "common/BaudRateList.h"
#include "common/ErrorUtilities.h"
#include "connection/DataConnection.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "stores/AppState.h"
#include "terminal/MonotonicClock.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowErrorTarget.h"

#include <utility>

namespace {

// Applies the window's serial settings to its port, works through errors the connection has left
// behind and writes error lines to the window or the capture file. ProcessError takes the pending
// code from the core's link state, has takeReceivedData deliver bytes that already arrived, and
// then acts by connection kind: ignore, listen again, disconnect, schedule a reconnect or report.
// The order matters, because takeReceivedData does nothing once PortOpen is false.
enum SerialCode {
    IoctlUnsupported = 25,
    AccessDenied = 100,
    BreakCondition = 103,
    FramingError = 104
};
// The two codes after which ProcessError schedules a reconnect for a TCP client, provided
// AutoReconnect is on.
enum SocketCode { HostDown = 64, ClosedRemotely = 102 };

} // namespace

// A peer that sends its last line and hangs up at once (a program that ends, an adapter pulled
// after its last message) and a user who disconnects during a flood leave bytes in the
// connection: they go through the receive path (view, capture, counters, forwarding) before the
// error or the close is handled, as the tick would have taken them.
void WindowConnection::takeReceivedData(bool closing)
{
    DataConnection *port = w.tPort();
    if (!port || !w.core().link().PortOpen)
        return;
    // Only a close reads on to the end; otherwise just the bytes already available are taken.
    if (closing)
        port->readToTheEnd();
    if (port->RXBytesAvailable() <= 0)
        return;
    w.core().flow().RXDataAvailable = true;
    w.receive().GetReceivedData(QString());
}

void WindowConnection::SetPortOptions()
{
    const ConnectionSettings &connection = w.core().settings().connection;
    DataConnection *port = w.tPort();
    if (!port)
        return;
    port->setBaud(BaudRateList::GetSerialBaudRate(connection.BaudRate, w.core().link().BaudRates));
    // The settings hold indexes, and clamping keeps a bad value inside the enumeration: a DataBits
    // of 7 becomes 3, a negative one 0.
    port->setDataBits(DataConnection::DataBits(qBound(0, connection.DataBits, 3)));
    port->setParity(DataConnection::Parity(qBound(0, connection.Parity, 4)));
    port->setStopBits(DataConnection::StopBits(qBound(0, connection.StopBits, 2)));
    port->setFlowControlCTS(connection.FlowControlCTS);
    port->setFlowControlDTR(connection.FlowControlDTR);
    port->setFlowControlXON(connection.FlowControlXON);
    port->setRTS(connection.RTSDefaultState);
    port->setDTR(connection.DTRDefaultState);
    // Reset comes last, after all the options have been handed over.
    port->Reset();
}

void WindowConnection::ProcessError()
{
    // On a closed port the pending code is left in place; DoConnect clears it before the next
    // attempt.
    if (!w.core().link().PortOpen) {
        w.core().link().ioctlErrorOccured = false;
        return;
    }
    // Reading and zeroing in one step means each code is handled once, and an error raised during
    // the handling below stays for the next tick.
    const int code = std::exchange(w.core().link().LastSerialConnectionError, 0);
    if (code == 0)
        return;
    takeReceivedData(false);
    DataConnection *port = w.tPort();
    const auto kind = port ? port->ConnectionType() : DataConnection::Null;
    QString text;
    if (kind == DataConnection::Serial) {
        text = ErrorUtilities::GetSerialError(code);
        // A device without modem-control lines (a pseudo-terminal) is no fault to show.
        if (code != IoctlUnsupported)
            w.core().link().LastConnectionErrorMessage = text;
        // The time is noted before the ignore options are looked at, so an ignored break or
        // framing error still leaves its stamp.
        if (code == BreakCondition || code == FramingError)
            w.core().link().GotRXerrStamp = monotonicMs();
        if ((code == BreakCondition && w.core().settings().connection.IgnoreBreakCondition) ||
            (code == FramingError && w.core().settings().connection.IgnoreFramingErrors))
            return;
        DeviceMonitorAction(true);
        // LostPort is read after DeviceMonitorAction, so a change made there counts. A lost port,
        // or a denied access during a reconnect, ends here without Disconnected or a message.
        if (w.core().link().LostPort || (code == AccessDenied && w.core().link().IsReconnect))
            return;
        if (code == IoctlUnsupported) {
            // The flag is all that is kept of this code: the connection stays open and no message
            // appears. It is cleared once ProcessError finds the port closed.
            w.core().link().ioctlErrorOccured = true;
            return;
        }
        Disconnected(true);
    } else if (kind == DataConnection::TCP) {
        text = ErrorUtilities::GetSocketError(code);
        w.core().link().LastConnectionErrorMessage = text;
        if (port->TCPisServer()) {
            port->Connect(); // listen again for the next client
            return;
        }
        Disconnected(true);
        if (w.core().settings().connection.AutoReconnect &&
            (code == HostDown || code == ClosedRemotely)) {
            // The flag and the timer go together, since the timer's callback does nothing unless
            // IsReconnect is set. Returning here also leaves out the error message.
            w.core().link().IsReconnect = true;
            scheduleReconnect(w.core().settings().connection.AutoReconnectDelay);
            return;
        }
    } else {
        Disconnected(true);
    }
    // The same rule as in reportConnectFailure: a running script is not interrupted unless
    // notifications are on. By now the connection has already been dropped.
    if (w.core().flags().ScriptIsRunning &&
        !w.core().settings().connection.UseConnectionErrorNotifications)
        return;
    const QString what = kind == DataConnection::TCP ? QStringLiteral("TCP Connection")
                                                     : QStringLiteral("Serial Port");
    WindowErrorTarget target(&w);
    AppState::instance()->ErrorMessage(
        QStringLiteral("Brenvale - Warning (%1)").arg(w.WindowTitle()),
        QStringLiteral("A %1 Error Occured").arg(what),
        QStringLiteral("%1: %2").arg(code).arg(text), &target,
        w.core().settings().connection.UseConnectionErrorNotifications, 3);
}

void WindowConnection::LogError(const QString &title, const QString &message, const QString &detail)
{
    if (!w.core().settings().connection.ErrorsLogToWindow &&
        !w.core().settings().connection.ErrorsLogToCaptureFile)
        return;
    const QString stamp = AppState::GetTimeStamp(0, 0);
    // The line has the form "-----> title: stamp: message detail" and ends with a line feed, so
    // that following text starts on a new line.
    const QString line = QStringLiteral("-----> ") + title + QStringLiteral(": ") + stamp +
                         QStringLiteral(": ") + message + QLatin1Char(' ') + detail +
                         QLatin1Char('\n');
    if (w.core().settings().connection.ErrorsLogToWindow) {
        // An error can be logged before there is a receive buffer, so one is made on demand. A
        // size setting of 0 or less still gives a capacity of 1.
        if (!w.core().RXBuffer())
            w.core().setRXBuffer(std::make_shared<CircularStringBuffer>(
                qMax(1, w.core().settings().receive.RXBufferSize)));
        w.core().RXBuffer()->Append(line.toUtf8());
        w.DoRefresh();
    }
    // Independent of the window: with both options on, the same line goes to both places.
    if (w.core().settings().connection.ErrorsLogToCaptureFile)
        w.capture().Capture(line, QString(), true);
}
