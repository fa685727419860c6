/*
 * Compares the last positions of the two flow bytes in a block: the later one sets or clears both
 * halt flags, and a block with neither leaves them alone.
 */
#include "XonXoff.h"

XonXoff::FlowByte XonXoff::lastFlowByte(QByteArrayView block)
{
    const qsizetype xon = block.lastIndexOf(Xon);
    const qsizetype xoff = block.lastIndexOf(Xoff);
    if (xon == xoff) // both -1
        return FlowByte::None;
    return xon > xoff ? FlowByte::Xon : FlowByte::Xoff;
}

bool XonXoff::DoXonXoff(QByteArrayView block)
{
    if (!FlowControlXON)
        return false;
    switch (lastFlowByte(block)) {
    case FlowByte::Xon: {
        // Read before release() clears it, so a repeated XON returns false.
        const bool wasHalted = XOFFactive;
        release();
        return wasHalted;
    }
    case FlowByte::Xoff:
        XOFFactive = true;
        TxFlowHaltedXOFF = true;
        return false;
    case FlowByte::None:
        break;
    }
    return false;
}

void XonXoff::release()
{
    XOFFactive = false;
    TxFlowHaltedXOFF = false;
}
