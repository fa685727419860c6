// The status bar's texts and line lamps, rebuilt on every tick of the connection timer.
#include "terminal/window/winTerm.h"
#include "terminal/window/WindowCapture.h"

#include "connection/DataConnection.h"
#include "connection/PortObject.h"
#include "connection/TCPconfig.h"
#include "controls/LED.h"
#include "controls/ToolButtonCanvas.h"
#include "core/TerminalCore.h"
#include "stores/AppState.h"
#include "terminal/StatusTexts.h"
#include "terminal/window/WindowMacros.h"

#include <QLabel>

namespace {

// The result points into the shared port list, so it holds only until that list changes: use it at
// once and don't store it. If two ports have the same name the first one wins, and an unknown name
// gives nullptr.
const PortObject *portNamed(const QString &name)
{
    // std::as_const keeps the loop from detaching the shared list, which would copy it just to
    // read it.
    for (const PortObject &port : std::as_const(AppState::instance()->Ports)) {
        if (port.Name == name)
            return &port;
    }
    return nullptr;
}

// Shows the set rate only if the link's list has it, else 9600. With 9600 and 19200 in the list, a
// setting of 19200 reads "19200" and a setting of 12345 reads "9600".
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
    // This palette is a copy. Changing its colour has no effect on the label until setPalette
    // hands it back.
    QPalette palette = label->palette();
    if (palette.color(QPalette::WindowText) != colour) {
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
    // A null tip means that the label's tool tip is left alone, which the pause label uses; an
    // empty text would wipe it.
    if (tip && label->toolTip() != *tip)
        label->setToolTip(*tip);
}

// Fills in what depends on the connection. A field whose condition fails keeps the value
// StatusInputs starts with, so without a port object the TCP fields are not touched.
void fillConnection(const winTerm *w, StatusInputs &in)
{
    in.connectionType = w->connectionType();
    if (const DataConnection *port = w->tPort()) {
        in.tcpServer = port->TCPisServer();
        in.tcpListening = port->TCPisListening();
        in.tcpConnected = port->TCPisConnected();
        // The address is asked for only while connected, so the address of an earlier peer can't
        // linger in the inputs.
        in.tcpRemoteAddress = in.tcpConnected ? port->TCPRemoteAddress() : QString();
    }
    // The endpoint's kind is shown only for TCP, and reading it parses the name.
    if (in.connectionType == 1) {
        // A name that can't be read as an endpoint leaves tcpEndpoint at its starting value;
        // otherwise 1 stands for a server and 0 for the other kind.
        if (const auto endpoint = TCPconfig::GetTCPconfig(w->core().settings().connection.PortName))
            in.tcpEndpoint = endpoint->isServer() ? 1 : 0;
    }
    in.portOpen = w->core().link().PortOpen;
    // secsTo counts whole seconds, so ticks that fall within the same second get the same number
    // and can still compare equal in SetStatusLabels.
    if (w->core().link().PortOpen && w->core().link().ConnectionTime.isValid())
        in.connectedSeconds =
            w->core().link().ConnectionTime.secsTo(QDateTime::currentDateTimeUtc());
    in.lastError = w->core().link().LastConnectionErrorMessage;
    in.ioctlError = w->core().link().ioctlErrorOccured;
}

} // namespace

// Takes a snapshot of what the texts are made from. The details of the listed port are not in it:
// SetStatusLabels adds them, and another caller has to do so itself if it needs them.
StatusInputs winTerm::statusInputs() const
{
    const ConnectionSettings &connection = core().settings().connection;
    StatusInputs in;
    in.dark = ToolButtonCanvas::darkAppearance();
    in.noSerialPorts = AppState::instance()->Ports.isEmpty();
    in.portName = connection.PortName;
    fillConnection(this, in);
    in.baudText = baudText(this);
    in.dataBits = connection.DataBits;
    in.parity = connection.Parity;
    in.stopBits = connection.StopBits;
    in.flowCTS = connection.FlowControlCTS;
    in.flowDTR = connection.FlowControlDTR;
    in.flowXON = connection.FlowControlXON;
    in.xoffActive = core().flow().XOFFactive;
    in.softwareFlow = connection.UseSoftwareSupportedFlowControl;
    in.haltedCTS = core().flow().TxFlowHaltedCTS;
    in.haltedXOFF = core().flow().TxFlowHaltedXOFF;
    in.showTimer = core().settings().status.ShowConnectionTimer;
    in.showCounts = core().settings().status.ShowRxTxByteCounts;
    in.showCaptureFileName = core().settings().status.ShowCaptureFileName;
    in.bytesRX = core().counters().ByteCountRX;
    in.bytesTX = core().counters().ByteCountTX;
    in.captureOpen = core().capture().CaptureStream != nullptr;
    in.captureEnabled = core().capture().CaptureEnabled;
    in.captureFile = core().capture().CaptureFile;
    in.captureBytes = core().capture().ByteCount;
    in.pauseDisplay = PauseDisplay();
    in.macroRunning = macros().macroRunning();
    in.macroLabel = macros().macroLabel();
    in.breakIsSet = core().flow().BreakIsSet;
    return in;
}

void winTerm::SetStatusLabels()
{
    StatusInputs in = statusInputs();
    // When no listed port has the connection's name, in.port keeps its starting value and the rest
    // of the snapshot still gives the texts.
    if (const PortObject *port = portNamed(core().settings().connection.PortName)) {
        in.port = StatusInputs::Port{
            port->Name,       port->Description(), port->InputDriverName, port->OutputDriverName,
            port->RatedSpeed, port->MaximumSpeed,  port->DeviceName,      port->Manufacturer};
    }
    // Equal inputs must mean equal texts, or this return would leave old ones on show. Anything
    // new that StatusTexts::compose comes to depend on therefore has to be in StatusInputs and its
    // comparison.
    if (mShownStatus && *mShownStatus == in)
        return;
    const StatusTexts out = StatusTexts::compose(in);
    setLabel(labStatus(0), out.portText, out.portColor, &out.portTip);
    setLabel(labStatus(1), out.stateText, out.stateColor, &out.stateTip);
    QLabel *pause = labStatus(2);
    setLabel(pause, out.pauseText, out.pauseColor, nullptr);
    // True when the label's visibility is wrong. Hidden with a text gives true == true, so it is
    // shown; visible with no text gives false == false, so it is hidden. In the other two cases
    // nothing is called.
    if (pause->isHidden() == !out.pauseText.isEmpty())
        pause->setVisible(!out.pauseText.isEmpty());
    if (labTX()->text() != out.txCaption)
        labTX()->setText(out.txCaption);
    // Moved only now, since compose above still needed the inputs.
    mShownStatus = std::make_unique<StatusInputs>(std::move(in));
}

void winTerm::clearStatusLabels()
{
    for (int index = 0; index < 3; ++index)
        labStatus(index)->setText(QString());
    // Forgetting the shown inputs is what brings the texts back: with them kept, an unchanged
    // connection would pass the comparison in SetStatusLabels and the labels would stay blank.
    mShownStatus.reset();
}
