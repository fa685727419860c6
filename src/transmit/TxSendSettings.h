#pragma once

#include "transmit/EnterKeyEmulation.h"
#include "transmit/TxPacer.h"

#include <QByteArray>
#include <QStringList>

// How typed and sent data leaves the terminal: pacing, line ends, echo and the line history.
struct TxSendSettings
{
    int TXPacketSize{};
    TxPacingSettings pacing;
    bool LocalEcho{};
    bool XmitWaitEnable{};
    bool UnpauseOnSend{};
    bool SendTextSoundEnable{};
    EnterKeySettings enter;
    bool EmulateSpecialKeys{};
    bool ReplaceTab{};
    int TABSpaces{};
    bool TerminateSendString{};
    QByteArray TerminationString;
    // Microseconds; 0 waits for ever.
    int RemoteEchoTimeout{};
    bool SaveTXHistory{};
    QStringList TXHistory;
};
