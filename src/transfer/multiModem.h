#pragma once

#include "connection/DataConnection.h"
#include "platform/CooperativeThread.h"
#include "transfer/ModemLink.h"
#include "transfer/ModemRun.h"
#include "transfer/ModemState.h"

#include <QPointer>

// The transfer thread: one object per XMODEM or YMODEM transfer over a window's connection. It
// moves the connection's bytes and the clock into the protocol (ModemRun over a ModemLink),
// taking a serial peer's quick answers on the spot rather than through the event loop, and
// reports through user-interface updates only. Its ModemState is its public face: Status,
// Cancel, isDone, Log and Mode are read and set by the window and the automation interface.
class multiModem : public Platform::CooperativeThread, public ModemState
{
    Q_OBJECT

public:
    using Modes = ModemState::Modes;

    multiModem(DataConnection *port, int mode, int retries, int timeout, QObject *parent = nullptr);
    ~multiModem() override;

    // Start the thread once; false when it was started before.
    bool Send(const QStringList &files);
    bool Receive(const QString &target);

    DataConnection *tPort() const { return m_port; }
    // Bytes said to this transfer before it started (a receiver's request that the window saw
    // just before the command); the transfer reads them first.
    void takeEarlyInput(const QByteArray &bytes);

protected:
    QCoro::Task<> run() override;

private:
    bool portUsable() const;
    bool lineLost() const;
    static void handOverToPeer();
    QCoro::Task<> writeOutput();
    void takeInput();
    QCoro::Task<> waitForLine(qint64 now);
    // Waits a moment for the peer's answer without the event loop; true when bytes came.
    bool waitForQuickAnswer(qint64 now, qint64 sinceYieldMs);
    bool readTimedOut() const;
    void endWithLostConnection();

    QPointer<DataConnection> m_port;
    ModemLink m_link;
    ModemRun m_run;
    bool m_started = false;
    // Quick waits missed in a row, those still to skip, and how many the last miss skipped.
    int m_quickMisses = 0;
    int m_quickWaitsToSkip = 0;
    int m_quickSkip = 0;
};
