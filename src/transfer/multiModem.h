#pragma once

#include "connection/DataConnection.h"
#include "platform/CooperativeThread.h"
#include "transfer/AnswerWatch.h"
#include "transfer/ModemLink.h"
#include "transfer/ModemRun.h"
#include "transfer/ModemState.h"
#include "transfer/ProcessorOffers.h"

#include <QElapsedTimer>
#include <QPointer>

#include <atomic>
#include <thread>

// The transfer thread: one object per XMODEM or YMODEM transfer over a window's connection. It
// moves the connection's bytes and the clock into the protocol (ModemRun over a ModemLink) and
// reports through user-interface updates only. It waits for the peer through the event loop, woken
// by the connection's news of bytes, so the other windows and the servers go on meanwhile. Its
// ModemState is its public face: Status, Cancel, isDone, Log and Mode are read and set by the
// window and the automation interface.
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
    // Ends a running transfer now, before its line closes (a disconnect, the window closing, the
    // program quitting): the peer is told with the cancel sequence, as a user's cancel tells it,
    // and the transfer fails. Nothing when it has ended.
    void abandon();

protected:
    QCoro::Task<> run() override;

private:
    bool portUsable() const;
    bool lineLost() const;
    static void handOverToPeer(long ns);
    void offerProcessor();
    QCoro::Task<> writeOutput();
    // Runs the protocol's work aside on a thread of its own, the event loop turning meanwhile.
    QCoro::Task<> workAside();
    void joinWorkAside();
    void takeInput(qint64 nowNs);
    QCoro::Task<> waitForLine(qint64 now);
    // Reads the line itself until bytes come, for up to ns.
    void lookAtLine(const QElapsedTimer &clock, qint64 ns);
    bool readTimedOut() const;
    void endWithLostConnection();
    void end(qint64 status, const QString &line);

    QPointer<DataConnection> m_port;
    ModemLink m_link;
    ModemRun m_run;
    bool m_started = false;
    ProcessorOffers m_offers;
    AnswerWatch m_answers; // a send's only
    std::thread m_aside;
    std::atomic<int> m_asideResult{-1}; // -1 while running, else 0 or 1
};
