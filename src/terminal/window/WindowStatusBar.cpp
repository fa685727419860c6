// The status bar's texts and lamps, rebuilt on every tick of the connection timer, and what a
// click on the transmit or a line lamp does.
#include "terminal/window/WindowStatusBar.h"

#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowMacros.h"
#include "terminal/window/WindowTransfer.h"
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "connection/PortObject.h"
#include "connection/TCPconfig.h"
#include "controls/LED.h"
#include "controls/ToolButtonCanvas.h"
#include "core/TerminalCore.h"
#include "stores/AppState.h"
#include "terminal/MonotonicClock.h"
#include "terminal/StatusTexts.h"

#include <QColor>
#include <QLabel>

namespace {

// These numbers go unchanged to LED::Update, so they cannot be renumbered here alone. SetLED uses
// only the first three; the red pair is for the receive and transmit lamps.
enum LampState { Disabled = -1, GreenOn = 0, GreenOff = 1, RedOn = 20, RedOff = 21 };

// The point is in the control's own coordinates, counted from 0: a control 20 pixels wide accepts
// x from 0 to 19. A press that is dragged off the control and released outside therefore does
// nothing.
bool releasedOn(const QWidget *control, int x, int y)
{
    return x >= 0 && x <= control->width() - 1 && y >= 0 && y <= control->height() - 1;
}

// Shared by the transmit caption and the transmit lamp. The port is tested again on release
// because it may have closed since the press, and connection types other than 0 (serial) have no
// break to toggle.
void toggleBreakFrom(winTerm &w, const QWidget *control, int x, int y)
{
    if (!releasedOn(control, x, y) || !w.core().link().PortOpen || w.connectionType() != 0)
        return;
    w.connection().DoToggleBreak();
}

void toggleLineFrom(winTerm &w, const QWidget *control, int index, int x, int y)
{
    if (!releasedOn(control, x, y) || !w.core().link().PortOpen)
        return;
    // Each click sets the line to the opposite of what its getter reports now. Only index 0 (RTS)
    // and index 2 (DTR) can be switched; a click on another index falls through without effect.
    if (index == 0)
        w.connection().SetRTS(!w.connection().GetRTS());
    else if (index == 2)
        w.connection().SetDTR(!w.connection().GetDTR());
}

// The name must match exactly, and the first match wins. The result points into AppState's own
// list, so use it at once and do not keep it: a change to that list can leave it dangling. It is
// null when no port has the name.
const PortObject *portNamed(const QString &name)
{
    for (const PortObject &port : std::as_const(AppState::instance()->Ports)) {
        if (port.Name == name)
            return &port;
    }
    return nullptr;
}

// A configured rate that the link's BaudRates does not contain is shown as 9600, so the text can
// differ from the stored setting.
QString baudText(const winTerm *w)
{
    return w->core().link().BaudRates.contains(w->core().settings().connection.BaudRate)
               ? QString::number(w->core().settings().connection.BaudRate)
               : QStringLiteral("9600");
}

// Writes only what differs, so that a quiet status bar is never redrawn.
void setLabel(QLabel *label, const QString &text, const QColor &colour, const QString *tip)
{
    if (label->text() != text)
        label->setText(text);
    // label->palette() gives a copy, so the new colour takes effect only through setPalette. The
    // comparison before it avoids a needless repaint.
    QPalette palette = label->palette();
    if (palette.color(QPalette::WindowText) != colour) {
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
    // A null tip means that the label's tool tip is left alone, as for the pause label; an empty
    // string would clear it.
    if (tip && label->toolTip() != *tip)
        label->setToolTip(*tip);
}

void fillConnection(const winTerm *w, StatusInputs &in)
{
    in.connectionType = w->connectionType();
    // Without a connection object the TCP fields keep the defaults of StatusInputs. The remote
    // address is asked for only while connected and is empty otherwise.
    if (const DataConnection *port = w->tPort()) {
        in.tcpServer = port->TCPisServer();
        in.tcpListening = port->TCPisListening();
        in.tcpConnected = port->TCPisConnected();
        in.tcpRemoteAddress = in.tcpConnected ? port->TCPRemoteAddress() : QString();
    }
    // The endpoint's kind is shown only for TCP, and reading it parses the name.
    if (in.connectionType == 1) {
        // A port name that does not parse as a TCP endpoint leaves tcpEndpoint at its default, so
        // that case stays apart from 1 (server) and 0 (not a server).
        if (const auto endpoint = TCPconfig::GetTCPconfig(w->core().settings().connection.PortName))
            in.tcpEndpoint = endpoint->isServer() ? 1 : 0;
    }
    in.portOpen = w->core().link().PortOpen;
    // secsTo gives whole seconds and allows for time zones. With a closed port or an invalid start
    // time, connectedSeconds keeps its default.
    if (w->core().link().PortOpen && w->core().link().ConnectionTime.isValid())
        in.connectedSeconds =
            w->core().link().ConnectionTime.secsTo(QDateTime::currentDateTimeUtc());
    in.lastError = w->core().link().LastConnectionErrorMessage;
    in.ioctlError = w->core().link().ioctlErrorOccured;
}

} // namespace

WindowStatusBar::WindowStatusBar(winTerm &window)
    : w(window)
{}

// Defined here and not in the header, because the unique_ptr member needs the complete
// StatusInputs to delete it and the header only declares that type.
WindowStatusBar::~WindowStatusBar() = default;

// Collects a copy of the window's state without touching a label. The details of the selected port
// are not filled in here; SetStatusLabels adds them before it compares and composes.
StatusInputs WindowStatusBar::statusInputs() const
{
    const ConnectionSettings &connection = w.core().settings().connection;
    StatusInputs in;
    // The appearance belongs to the snapshot because the toolbar's UpdateAppearance calls
    // SetStatusLabels after a switch between light and dark.
    in.dark = ToolButtonCanvas::darkAppearance();
    in.noSerialPorts = AppState::instance()->Ports.isEmpty();
    in.portName = connection.PortName;
    fillConnection(&w, in);
    in.baudText = baudText(&w);
    in.dataBits = connection.DataBits;
    in.parity = connection.Parity;
    in.stopBits = connection.StopBits;
    in.flowCTS = connection.FlowControlCTS;
    in.flowDTR = connection.FlowControlDTR;
    in.flowXON = connection.FlowControlXON;
    in.xoffActive = w.core().flow().XOFFactive;
    in.softwareFlow = connection.UseSoftwareSupportedFlowControl;
    in.haltedCTS = w.core().flow().TxFlowHaltedCTS;
    in.haltedXOFF = w.core().flow().TxFlowHaltedXOFF;
    in.showTimer = w.core().settings().status.ShowConnectionTimer;
    in.showCounts = w.core().settings().status.ShowRxTxByteCounts;
    in.showCaptureFileName = w.core().settings().status.ShowCaptureFileName;
    in.bytesRX = w.core().counters().ByteCountRX;
    in.bytesTX = w.core().counters().ByteCountTX;
    // Open and enabled are separate facts: a paused capture still has its stream but is not
    // enabled.
    in.captureOpen = w.core().capture().CaptureStream != nullptr;
    in.captureEnabled = w.core().capture().CaptureEnabled;
    in.captureFile = w.core().capture().CaptureFile;
    in.captureBytes = w.core().capture().ByteCount;
    in.pauseDisplay = w.PauseDisplay();
    in.macroRunning = w.macros().macroRunning();
    in.macroLabel = w.macros().macroLabel();
    in.breakIsSet = w.core().flow().BreakIsSet;
    in.transferNote = w.transfer().endNote();
    return in;
}

// Takes a snapshot, compares it with the one last shown, and only then composes and writes the
// texts. A new value that the texts depend on must go into StatusInputs, or a change to it alone
// would not be noticed here.
void WindowStatusBar::SetStatusLabels()
{
    StatusInputs in = statusInputs();
    if (const PortObject *port = portNamed(w.core().settings().connection.PortName)) {
        in.port = StatusInputs::Port{
            port->Name,       port->Description(), port->InputDriverName, port->OutputDriverName,
            port->RatedSpeed, port->MaximumSpeed,  port->DeviceName,      port->Manufacturer};
    }
    if (mShownStatus && *mShownStatus == in)
        return;
    const StatusTexts out = StatusTexts::compose(in);
    setLabel(w.labStatus(0), out.portText, out.portColor, &out.portTip);
    setLabel(w.labStatus(1), out.stateText, out.stateColor, &out.stateTip);
    QLabel *pause = w.labStatus(2);
    setLabel(pause, out.pauseText, out.pauseColor, nullptr);
    // True only when visibility and text disagree: a hidden label with text gives true == true and
    // is shown, a visible label without text gives false == false and is hidden.
    if (pause->isHidden() == !out.pauseText.isEmpty())
        pause->setVisible(!out.pauseText.isEmpty());
    if (w.labTX()->text() != out.txCaption)
        w.labTX()->setText(out.txCaption);
    // Stored last, because the move empties the local snapshot that the texts were composed from.
    mShownStatus = std::make_unique<StatusInputs>(std::move(in));
}

void WindowStatusBar::clearStatusLabels()
{
    for (int index = 0; index < 3; ++index)
        w.labStatus(index)->setText(QString());
    // Without this reset the next SetStatusLabels could find its inputs unchanged, return early
    // and leave the labels blank.
    mShownStatus.reset();
}

void WindowStatusBar::SetLED(int index, bool on, bool force)
{
    // With no connection object or a closed port the lamp is disabled, whatever state the caller
    // asks for.
    const bool open = w.tPort() && w.core().link().PortOpen;
    w.LEDStat(index)->Update(open ? (on ? GreenOn : GreenOff) : Disabled, force);
}

void WindowStatusBar::SetRXTXLEDs()
{
    DataConnection *port = w.tPort();
    // A listening TCP server counts as an open port, so it is tested separately to keep both lamps
    // disabled while it waits.
    const bool listening =
        port && port->ConnectionType() == DataConnection::TCP && port->TCPisListening();
    if (!w.core().link().PortOpen || listening) {
        w.LEDRX()->Update(Disabled, false);
        w.LEDTX()->Update(Disabled, false);
        return;
    }
    // A receive error holds the lamp red for ErrLEDduration: with a stamp of 5000 and a duration
    // of 200 it is red up to 5199. The test for a stamp above 0 keeps "no error yet" from showing
    // red while the clock itself is still below the duration.
    if (w.core().link().GotRXerrStamp + w.core().link().ErrLEDduration > monotonicMs() &&
        w.core().link().GotRXerrStamp > 0)
        w.LEDRX()->Update(RedOn, false);
    else
        w.LEDRX()->Update(w.core().flow().RXDataAvailable ? GreenOn : GreenOff, false);
    const bool halted = w.core().flow().TxFlowHaltedCTS || w.core().flow().TxFlowHaltedXOFF;
    // A break takes precedence, then a flow-control halt, then sending. Break with halt gives
    // RedOn, break alone GreenOn, halt alone RedOff; bytes still queued, or a send noted since the
    // last call, give GreenOn.
    int state = GreenOff;
    if (w.core().flow().BreakIsSet)
        state = halted ? RedOn : GreenOn;
    else if (halted)
        state = RedOff;
    else if (w.core().tx().BytesLeftToSend > 0 || mLEDTX == 0)
        state = GreenOn;
    w.LEDTX()->Update(state, false);
    // Clears the note that setLedTX(0) leaves, so a short send whose queue is already empty still
    // lights the lamp for one call.
    mLEDTX = 1;
}

// A press changes nothing on the line; it only reports whether the port is open. The toggle waits
// for the release in labTX_MouseUp.
bool WindowStatusBar::labTX_MouseDown(QLabel *c, int, int)
{
    w.noteHandler(QStringLiteral("labTX_MouseDown"), c);
    return w.core().link().PortOpen;
}

void WindowStatusBar::labTX_MouseUp(QLabel *label, int x, int y)
{
    w.noteHandler(QStringLiteral("labTX_MouseUp"), label);
    toggleBreakFrom(w, label, x, y);
}

bool WindowStatusBar::LEDTX_MouseDown(LED *c, int, int)
{
    w.noteHandler(QStringLiteral("LEDTX_MouseDown"), c);
    return w.core().link().PortOpen;
}

void WindowStatusBar::LEDTX_MouseUp(LED *lamp, int x, int y)
{
    w.noteHandler(QStringLiteral("LEDTX_MouseUp"), lamp);
    toggleBreakFrom(w, lamp, x, y);
}

bool WindowStatusBar::labLineStat_MouseDown(labLineStatMember *c, int, int)
{
    w.noteHandler(QStringLiteral("labLineStat_MouseDown"), c, c->Index);
    return w.core().link().PortOpen;
}

// The label and the lamp of a line carry the same index meaning, so both end in toggleLineFrom.
void WindowStatusBar::labLineStat_MouseUp(labLineStatMember *label, int x, int y)
{
    w.noteHandler(QStringLiteral("labLineStat_MouseUp"), label, label->Index);
    toggleLineFrom(w, label, label->Index, x, y);
}

bool WindowStatusBar::LEDStat_MouseDown(LEDStatMember *c, int, int)
{
    w.noteHandler(QStringLiteral("LEDStat_MouseDown"), c, c->Index);
    return w.core().link().PortOpen;
}

void WindowStatusBar::LEDStat_MouseUp(LEDStatMember *lamp, int x, int y)
{
    w.noteHandler(QStringLiteral("LEDStat_MouseUp"), lamp, lamp->Index);
    toggleLineFrom(w, lamp, lamp->Index, x, y);
}

// Opens the quick menu at the button's centre in screen coordinates. With the central widget at x
// 100, the button at 10 within it and 25 wide, the sum 122.5 is cut to 122.
void WindowStatusBar::popStatus_Action(ToolButtonCanvas *button)
{
    w.noteHandler(QStringLiteral("popStatus_Action"), button);
    const QPoint origin = w.centralWidget()->mapToGlobal(QPoint(0, 0));
    const QPoint inWindow = button->mapTo(w.centralWidget(), QPoint(0, 0));
    w.ShowQuickMenu(QPoint(int(origin.x() + inWindow.x() + button->width() / 2.0),
                           int(origin.y() + inWindow.y() + button->height() / 2.0)));
}
