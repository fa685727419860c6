#pragma once

#include <QByteArray>

// The bytes waiting to be sent and the data thread's cancel flag.
struct TransmitQueue
{
    QByteArray TxBuffer;
    int BytesLeftToSend = 0;
    bool TxCancel = false; // the data transmit thread's cancel flag
};
