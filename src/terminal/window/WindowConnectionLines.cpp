// Line states, break and the modem-control lines. Line changes are found by
// polling in the tick; the connection's own change report forces a redraw of the line lamps.
#include "terminal/window/WindowConnection.h"

#include "terminal/window/WindowStatusBar.h"
#include "terminal/window/WindowTransmit.h"
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "core/TerminalCore.h"
#include "platform/CooperativeThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>

namespace {

// Mirrors the port's modem-control lines in six lamps and carries break, RTS, DTR, flush and reset
// requests to the port. CheckLineStates also updates the transmit-halt flags in the core's flow
// state from CTS and from the XON option. A break holds up the transmit thread: DoSetBreak
// suspends it and DoClearBreak resumes it, so the two belong together, as SendBreak uses them,
// with SymbolTime setting the shortest length. The port can be null, so methods here test it
// before use.
enum LampState { Disabled = -1, GreenOn = 0, GreenOff = 1, RedOn = 20, RedOff = 21 };
constexpr int ctsIndex = 1;

// Leaves the label alone when its weight already fits, so repeated ticks cost no font change;
// force sets the font regardless.
void setBold(QLabel *label, bool bold, bool force)
{
    QFont font = label->font();
    if (font.bold() == bold && !force)
        return;
    font.setBold(bold);
    label->setFont(font);
}

} // namespace

void WindowConnection::CheckLineStates(bool force)
{
    DataConnection *port = w.tPort();
    const bool serial = port && port->ConnectionType() == DataConnection::Serial;
    if (port && w.core().link().PortOpen) {
        int lines = 0;
        if (serial)
            port->readLines(&lines);
        // The position in this table is the lamp index: 0 is RTS, 1 is CTS, 2 is DTR. A new order
        // would also need ctsIndex and the label indexes 0 and 2 below to change.
        static constexpr int bits[6] = {Platform::LineRTS, Platform::LineCTS, Platform::LineDTR,
                                        Platform::LineDSR, Platform::LineDCD, Platform::LineRI};
        for (int index = 0; index < 6; ++index) {
            if (!serial) {
                w.LEDStat(index)->Update(Disabled, force);
                continue;
            }
            const bool line = (lines & bits[index]) != 0;
            if (index == ctsIndex) {
                // Without CTS flow control the halt flag is cleared on each pass, so a halt from
                // before the option was switched off does not linger.
                if (!port->flowControlCTS()) {
                    w.core().flow().TxFlowHaltedCTS = false;
                } else {
                    // The lamp doubles as the memory of the last CTS state, so it must be read
                    // before SetLED below brings it up to date. Lit lamp and cleared bit, for
                    // example, mean CTS has just dropped: the halt flag goes up and the TX lamp
                    // turns to RedOff.
                    const bool wasLit = w.LEDStat(ctsIndex)->State() == GreenOn;
                    if (line) {
                        w.core().flow().TxFlowHaltedCTS = false;
                        if (!wasLit && w.core().flow().TxDataWaiting) {
                            w.LEDTX()->Update(GreenOn, false);
                            w.core().flow().TxDataWaiting = false;
                        }
                    } else {
                        w.core().flow().TxFlowHaltedCTS = true;
                        if (wasLit)
                            w.statusBar().setLedTX(RedOff);
                    }
                }
            }
            w.statusBar().SetLED(index, line, force);
        }
    } else {
        // With no open port the lamps show off, not Disabled; that state is kept for open
        // connections that are not serial.
        for (int index = 0; index < 6; ++index)
            w.statusBar().SetLED(index, false, force);
    }
    if (serial) {
        const bool open = w.core().link().PortOpen;
        // RTS and DTR are bold only while the port is open and the matching flow control is off.
        setBold(w.labLineStat(0), open && !w.core().settings().connection.FlowControlCTS, force);
        setBold(w.labLineStat(2), open && !w.core().settings().connection.FlowControlDTR, force);
    }
    setBold(w.labTX(), w.core().link().PortOpen && serial, false);
    if (port && !port->flowControlXON()) {
        w.core().flow().XOFFactive = false;
        w.core().flow().TxFlowHaltedXOFF = false;
    }
}

// Time for one character in microseconds, counting the start bit. DataBits 3, no parity and one
// stop bit give 1 + 8 + 0 + 1 = 10 bits, so 9600 baud yields about 1042. Without a port the serial
// formula is used.
double WindowConnection::SymbolTime() const
{
    const ConnectionSettings &connection = w.core().settings().connection;
    const int dataBits = 5 + qBound(0, connection.DataBits, 3);
    const int parityBit = connection.Parity != 0 ? 1 : 0;
    const int stopBits = connection.StopBits == 2 ? 2 : 1; // one and a half count as one
    const int bits = 1 + dataBits + parityBit + stopBits;
    DataConnection *port = w.tPort();
    switch (port ? port->ConnectionType() : DataConnection::Serial) {
    case DataConnection::Serial: {
        // A rate that is not positive or not in the window's list counts as 9600, which also rules
        // out a division by zero.
        const int baud =
            (w.core().link().BaudRates.contains(connection.BaudRate) && connection.BaudRate > 0)
                ? connection.BaudRate
                : 9600;
        return 1.0e6 * bits / baud;
    }
    case DataConnection::TCP:
        return bits / 1000.0;
    case DataConnection::Null:
        break;
    }
    return 0.0;
}

void WindowConnection::DoSetBreak()
{
    w.core().flow().BreakIsSet = true;
    if (w.core().link().PortOpen) {
        // The sender is stopped before the break starts, so that it does not go on handing over
        // data during it.
        if (Platform::CooperativeThread *sender = w.transmit().transmitThread())
            sender->suspend();
    }
    if (DataConnection *port = w.tPort())
        port->SetBreak();
}

void WindowConnection::DoClearBreak()
{
    w.core().flow().BreakIsSet = false;
    if (w.core().link().PortOpen) {
        if (DataConnection *port = w.tPort())
            port->ClearBreak();
    }
    // This runs even when the port is closed, since a port lost during the break would otherwise
    // leave the sender suspended.
    Platform::CooperativeThread *sender = w.transmit().transmitThread();
    if (sender && sender->state() == Platform::CooperativeThread::ThreadState::Suspended)
        sender->resume();
}

void WindowConnection::DoToggleBreak()
{
    if (w.core().flow().BreakIsSet)
        DoClearBreak();
    else
        DoSetBreak();
}

void WindowConnection::SendBreak(double seconds)
{
    // A break has to outlast one character to be told from data, hence the lower bound. At 1042
    // microseconds a character, a request of 0 seconds gives 1250, while 0.25 seconds stays
    // 250000.
    const double durationUs = qMax(1.2 * SymbolTime(), seconds * 1.0e6);
    DoSetBreak();
    QElapsedTimer clock;
    clock.start();
    // Poll and let the event loop (and with it the cooperative threads) run; sleep in between
    // rather than spin.
    for (;;) {
        // The port is fetched again on each pass because the events processed below may change it.
        if (DataConnection *port = w.tPort())
            port->Poll();
        QCoreApplication::processEvents();
        const double leftUs = durationUs - clock.nsecsElapsed() / 1000.0;
        if (leftUs <= 0)
            break;
        // Sleeps last at most 2 ms, so polling goes on. The added 1 keeps a remainder such as 0.4,
        // which the cast cuts to 0, from becoming a sleep of zero.
        QThread::usleep(qMin<unsigned long>(2000, static_cast<unsigned long>(leftUs) + 1));
    }
    DoClearBreak();
}

void WindowConnection::SetRTS(bool state)
{
    if (DataConnection *port = w.tPort()) {
        port->setRTS(state);
        port->Reset();
    }
}

void WindowConnection::SetDTR(bool state)
{
    if (DataConnection *port = w.tPort()) {
        port->setDTR(state);
        port->Reset();
    }
}

bool WindowConnection::GetRTS() const
{
    return w.tPort() && w.tPort()->rts();
}

bool WindowConnection::GetDTR() const
{
    return w.tPort() && w.tPort()->dtr();
}

// False means either an inactive line or no port at all; the other line queries answer in the same
// way.
bool WindowConnection::GetCTS() const
{
    return w.tPort() && w.tPort()->GetCTS();
}

bool WindowConnection::GetDSR() const
{
    return w.tPort() && w.tPort()->GetDSR();
}

bool WindowConnection::GetDCD() const
{
    return w.tPort() && w.tPort()->GetDCD();
}

bool WindowConnection::GetRI() const
{
    return w.tPort() && w.tPort()->GetRI();
}

void WindowConnection::DoFlush()
{
    if (DataConnection *port = w.tPort())
        port->Flush();
}

void WindowConnection::DoReset()
{
    if (DataConnection *port = w.tPort())
        port->Reset();
}
