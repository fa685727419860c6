#pragma once

// Flow control, break and echo as the connection runs: what halts sending, what waits.
struct LineFlowState
{
    bool XOFFactive = false;
    bool TxFlowHaltedXOFF = false;
    bool TxFlowHaltedCTS = false;
    bool TxDataWaiting = false;
    bool BreakIsSet = false;
    bool RXDataAvailable = false;
    bool WaitingForRemoteEcho = false;
    bool LocalEchoIsActive = false;
};
