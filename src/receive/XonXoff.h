#pragma once

#include <QByteArrayView>

// Software flow control from received data: the remote device halts the terminal's
// transmission with XOFF (19) and releases it with XON (17). Only the last of these bytes in a
// block counts. The bytes themselves stay in the data.
class XonXoff
{
public:
    enum class FlowByte { None, Xon, Xoff };

    static constexpr char Xon = 17;
    static constexpr char Xoff = 19;

    bool FlowControlXON = false; // XON/XOFF flow control is chosen for the connection
    bool XOFFactive = false;     // an XOFF came after the last XON
    bool TxFlowHaltedXOFF = false;

    // The last flow byte of a block.
    static FlowByte lastFlowByte(QByteArrayView block);

    // Takes a received block. Returns true when it released a halted flow: the caller then
    // lights the transmit lamp and clears its note of data written while halted.
    bool DoXonXoff(QByteArrayView block);

    // Opening a connection, or turning the connection's XON/XOFF option off, releases the flow.
    void release();
};
