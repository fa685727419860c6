#pragma once

#include "platform/CooperativeThread.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

class WinSendProgress;

// One of a terminal window's two transmit threads: the cooperative thread plus what the window
// hands to a run and asks of it. The body is the window's run handler.
class TransmitThread : public Platform::CooperativeThread
{
    Q_OBJECT

public:
    using Platform::CooperativeThread::CooperativeThread;

    QByteArray Data;     // the bytes of one run, a copy never shared with the sender
    bool Cancel = false; // asks the run to stop early; cleared when a run begins
    // The progress window of the last send that opened one. A weak link: a window that has
    // closed and gone reads as none, so a run never writes into a destroyed window.
    QPointer<WinSendProgress> mWinSendProgress;
    bool LocalEchoAllowed = true;
    QString Label; // the running macro's label (macro thread only)
};
