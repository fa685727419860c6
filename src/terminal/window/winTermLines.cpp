// Line states and the status lamps, break and the modem-control lines. Line changes are found by
// polling in the tick; the connection's own change report forces a redraw of the line lamps.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "core/TerminalCore.h"
#include "platform/CooperativeThread.h"
#include "terminal/MonotonicClock.h"
#include "terminal/window/WindowTransmit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>

namespace {

// Unscoped, so that the values mix with plain integers: SetRXTXLEDs() tests mLEDTX against 0,
// which is GreenOn, and resets it to 1, which is GreenOff.
enum LampState { Disabled = -1, GreenOn = 0, GreenOff = 1, RedOn = 20, RedOff = 21 };
// Position of CTS in the bits table of CheckLineStates() and, with it, among the line lamps.
constexpr int ctsIndex = 1;

// Setting a font makes the label lay out and paint again, so an unchanged weight is skipped unless
// the caller forces it. This matters because the line check runs over and over.
void setBold(QLabel *label, bool bold, bool force)
{
    QFont font = label->font();
    if (font.bold() == bold && !force)
        return;
    font.setBold(bold);
    label->setFont(font);
}

} // namespace

// Without an open port the lamp shows Disabled, whatever on says.
void winTerm::SetLED(int index, bool on, bool force)
{
    const bool open = tPort() && core().link().PortOpen;
    LEDStat(index)->Update(open ? (on ? GreenOn : GreenOff) : Disabled, force);
}

// Reads the modem lines once and derives from them the six lamps, the CTS halt of the sender and
// the bold labels. On a connection that isn't serial, or is closed, the lamps go to Disabled. With
// force, lamps and line labels are redrawn even when nothing changed.
void winTerm::CheckLineStates(bool force)
{
    DataConnection *port = tPort();
    const bool serial = port && port->ConnectionType() == DataConnection::Serial;
    if (port && core().link().PortOpen) {
        int lines = 0;
        if (serial)
            port->readLines(&lines);
        // The order is that of the lamps: index 0 is RTS, 1 CTS, 2 DTR, 3 DSR, 4 DCD and 5 RI.
        // Code that asks for lamp or label 0 or 2 relies on it.
        static constexpr int bits[6] = {Platform::LineRTS, Platform::LineCTS, Platform::LineDTR,
                                        Platform::LineDSR, Platform::LineDCD, Platform::LineRI};
        for (int index = 0; index < 6; ++index) {
            if (!serial) {
                LEDStat(index)->Update(Disabled, force);
                continue;
            }
            const bool line = (lines & bits[index]) != 0;
            if (index == ctsIndex) {
                // Without CTS flow control a halt left from before is lifted, since no later
                // change of the line would lift it.
                if (!port->flowControlCTS()) {
                    core().flow().TxFlowHaltedCTS = false;
                } else {
                    // The lamp still shows the previous poll, because SetLED() for this index
                    // comes after this block. That makes it the memory by which a rise or fall of
                    // CTS is noticed; moving the update up would lose it.
                    const bool wasLit = LEDStat(ctsIndex)->State() == GreenOn;
                    if (line) {
                        core().flow().TxFlowHaltedCTS = false;
                        // CTS has just risen while data waited, so the transmit lamp turns green
                        // now and the waiting mark is used up.
                        if (!wasLit && core().flow().TxDataWaiting) {
                            LEDTX()->Update(GreenOn, false);
                            core().flow().TxDataWaiting = false;
                        }
                    } else {
                        core().flow().TxFlowHaltedCTS = true;
                        if (wasLit)
                            mLEDTX = RedOff;
                    }
                }
            }
            SetLED(index, line, force);
        }
    } else {
        for (int index = 0; index < 6; ++index)
            SetLED(index, false, force);
    }
    if (serial) {
        const bool open = core().link().PortOpen;
        // A label is bold while the port is open and flow control doesn't drive its line.
        setBold(labLineStat(0), open && !core().settings().connection.FlowControlCTS, force);
        setBold(labLineStat(2), open && !core().settings().connection.FlowControlDTR, force);
    }
    setBold(labTX(), core().link().PortOpen && serial, false);
    // Without XON/XOFF in use both marks are cleared, or a halt from an earlier setting would
    // last.
    if (port && !port->flowControlXON()) {
        core().flow().XOFFactive = false;
        core().flow().TxFlowHaltedXOFF = false;
    }
}

void winTerm::SetRXTXLEDs()
{
    DataConnection *port = tPort();
    // A listening TCP port has no peer yet, so both lamps show Disabled as they do for a closed
    // port.
    const bool listening =
        port && port->ConnectionType() == DataConnection::TCP && port->TCPisListening();
    if (!core().link().PortOpen || listening) {
        LEDRX()->Update(Disabled, false);
        LEDTX()->Update(Disabled, false);
        return;
    }
    // Red lasts for ErrLEDduration after the last error: with a stamp of 10000 and a duration of
    // 500 it ends when the clock reads 10500. A stamp of 0 means no error, which the second test
    // keeps from lighting the lamp while the clock is still low.
    if (core().link().GotRXerrStamp + core().link().ErrLEDduration > monotonicMs() &&
        core().link().GotRXerrStamp > 0)
        LEDRX()->Update(RedOn, false);
    else
        LEDRX()->Update(core().flow().RXDataAvailable ? GreenOn : GreenOff, false);
    const bool halted = core().flow().TxFlowHaltedCTS || core().flow().TxFlowHaltedXOFF;
    int state = GreenOff;
    // A break outranks the rest, then a flow control halt, then data still to send. An mLEDTX of 0
    // asks for green once, even if nothing is left to send by now.
    if (core().flow().BreakIsSet)
        state = halted ? RedOn : GreenOn;
    else if (halted)
        state = RedOff;
    else if (core().tx().BytesLeftToSend > 0 || mLEDTX == 0)
        state = GreenOn;
    LEDTX()->Update(state, false);
    // Uses up the request, so a short burst lights the lamp for one pass.
    mLEDTX = 1;
}

// Gives the time of one character in microseconds on a serial line. Eight data bits (DataBits 3),
// no parity and one stop bit make 1 + 8 + 0 + 1 = 10 bits, which at 9600 baud take about 1042.
double winTerm::SymbolTime() const
{
    const ConnectionSettings &connection = core().settings().connection;
    // The setting is an index from 0 to 3 for 5 to 8 bits; values outside are clamped.
    const int dataBits = 5 + qBound(0, connection.DataBits, 3);
    const int parityBit = connection.Parity != 0 ? 1 : 0;
    const int stopBits = connection.StopBits == 2 ? 2 : 1; // one and a half count as one
    const int bits = 1 + dataBits + parityBit + stopBits;
    DataConnection *port = tPort();
    switch (port ? port->ConnectionType() : DataConnection::Serial) {
    case DataConnection::Serial: {
        // A rate that isn't in the list of known rates, or isn't positive, counts as 9600, which
        // also rules out a division by zero.
        const int baud =
            (core().link().BaudRates.contains(connection.BaudRate) && connection.BaudRate > 0)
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

void winTerm::DoSetBreak()
{
    // The flag is set first, then the sender is suspended so that it doesn't push data into the
    // break.
    core().flow().BreakIsSet = true;
    if (core().link().PortOpen) {
        if (Platform::CooperativeThread *sender = transmit().transmitThread())
            sender->suspend();
    }
    if (DataConnection *port = tPort())
        port->SetBreak();
}

void winTerm::DoClearBreak()
{
    core().flow().BreakIsSet = false;
    if (core().link().PortOpen) {
        if (DataConnection *port = tPort())
            port->ClearBreak();
    }
    // Done even if the port was closed meanwhile; otherwise a sender suspended by DoSetBreak()
    // would stay so.
    Platform::CooperativeThread *sender = transmit().transmitThread();
    if (sender && sender->state() == Platform::CooperativeThread::ThreadState::Suspended)
        sender->resume();
}

void winTerm::DoToggleBreak()
{
    if (core().flow().BreakIsSet)
        DoClearBreak();
    else
        DoSetBreak();
}

// Holds the break for the given time and returns only after clearing it. Events are processed
// during the wait, so other handlers of the window can run before it returns.
void winTerm::SendBreak(double seconds)
{
    // A break has to outlast a whole character to be told from data. At 1042 microseconds per
    // character, 0 seconds gives about 1250, while 0.25 seconds gives 250000.
    const double durationUs = qMax(1.2 * SymbolTime(), seconds * 1.0e6);
    DoSetBreak();
    QElapsedTimer clock;
    clock.start();
    // Poll and let the event loop (and with it the cooperative threads) run; sleep in between
    // rather than spin.
    for (;;) {
        if (DataConnection *port = tPort())
            port->Poll();
        QCoreApplication::processEvents();
        const double leftUs = durationUs - clock.nsecsElapsed() / 1000.0;
        if (leftUs <= 0)
            break;
        // Sleeps 2000 microseconds at most so that polling goes on. The added 1 makes up for the
        // cut fraction: 0.4 left sleeps 1, not 0.
        QThread::usleep(qMin<unsigned long>(2000, static_cast<unsigned long>(leftUs) + 1));
    }
    DoClearBreak();
}

void winTerm::SetRTS(bool state)
{
    if (DataConnection *port = tPort()) {
        port->setRTS(state);
        port->Reset();
    }
}

void winTerm::SetDTR(bool state)
{
    if (DataConnection *port = tPort()) {
        port->setDTR(state);
        port->Reset();
    }
}

// Without a port the line reads as off, here and in the getters that follow.
bool winTerm::GetRTS() const
{
    return tPort() && tPort()->rts();
}

bool winTerm::GetDTR() const
{
    return tPort() && tPort()->dtr();
}

bool winTerm::GetCTS() const
{
    return tPort() && tPort()->GetCTS();
}

bool winTerm::GetDSR() const
{
    return tPort() && tPort()->GetDSR();
}

bool winTerm::GetDCD() const
{
    return tPort() && tPort()->GetDCD();
}

bool winTerm::GetRI() const
{
    return tPort() && tPort()->GetRI();
}

void winTerm::DoFlush()
{
    if (DataConnection *port = tPort())
        port->Flush();
}

void winTerm::DoReset()
{
    if (DataConnection *port = tPort())
        port->Reset();
}
