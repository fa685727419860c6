#pragma once

#include "connection/DataConnection.h"
#include "transfer/ModemLink.h"
#include "transfer/ModemRun.h"
#include "transfer/ModemState.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QueuedLine;
class TransferLine;

// One XMODEM or YMODEM transfer over a window's connection, run (ModemRun over a ModemLink) on a
// thread of its own that owns the line throughout. A serial port lends it its descriptor; a TCP
// connection and the null device stay on the window's thread, which passes their bytes on. The
// window gets reports in batches; it and the automation interface read and set the ModemState.
class multiModem : public QObject, public ModemState
{
    Q_OBJECT

public:
    // Reports reach the window in batches this often while the transfer runs (the end at once),
    // and the progress window shows each as it comes: twice a second reads as steady progress,
    // and each redraw of the window costs more than a slow line's blocks in between.
    static constexpr int UpdateEveryMs = 500;

    multiModem(DataConnection *port, int mode, int retries, int timeout, QObject *parent = nullptr);
    ~multiModem() override;

    // Start the transfer once; false when it was started before.
    bool Send(const QStringList &files) { return start(SendTask, files); }
    bool Receive(const QString &target) { return start(ReceiveTask, QStringList{target}); }
    // From Send or Receive until the run has returned and the line is the connection's again:
    // after the result (decided()), for a moment more, the peer may be told and a receive's
    // leftovers dropped.
    bool isRunning() const { return m_running; }

    // Bytes said to this transfer before it started (a receiver's request that the window saw
    // just before the command); the transfer reads them first.
    void takeEarlyInput(const QByteArray &bytes)
    {
        if (!m_started)
            m_link.feed(bytes);
    }
    // The user's cancel: Cancel, and the transfer's wait ends at once.
    void cancel();
    // Ends a running transfer now, before its line closes (a disconnect, the window closing, the
    // program quitting): one whose result is open fails and the peer is sent the cancel sequence;
    // a result decided before stays. Returns once the protocol has ended; the telling may go on
    // aside for a moment.
    void abandon();
    // The line is wanted for the next transfer: a transfer whose result is decided stops what it
    // still does on the line (but for telling its peer, six seconds at most) and gives it back.
    void letGo();

signals:
    // The reports since the last: the bytes moved each way (when counted) and the newest snapshot.
    void userInterfaceUpdate(const QList<QVariantMap> &data);
    // The run has ended and the line is the connection's again.
    void finished();

private:
    bool start(Tasks task, const QStringList &files);
    void queueLine();
    // Ends a transfer that never ran, as its run would: the report and finished() follow.
    bool endBeforeRun(const QString &line);
    bool portUsable() const;
    // The window's thread: a queued line's bytes from the connection, and its end.
    void feedFromPort();
    // The transfer's thread.
    void runOnThread();
    void endWithLostConnection();
    // Ends the protocol where it waits; a result still open becomes status (or the user's cancel).
    void endBy(qint64 status, const QString &line);
    void markRunDone(bool abandoned, bool tellAside);
    void queueUpdate(const QVariantMap &data);
    void queueCount(bool transmitted, qint64 count);
    // The window's thread.
    void onRunEnded();
    void waitForRun();
    // On a thread of its own: the line may close and this object go meanwhile.
    void tellPeerAside();
    // Takes the line back and marks the end, once.
    void finishRun();
    void deliverUpdates();

    QPointer<DataConnection> m_port;
    ModemLink m_link;
    ModemRun m_run;
    bool m_started = false;
    bool m_running = false;
    bool m_finished = false;
    DataConnection::Loan m_loan;
    std::shared_ptr<TransferLine> m_line;
    QueuedLine *m_queued = nullptr; // m_line, when the connection stays on the window's thread
    std::thread m_thread;
    std::atomic<bool> m_abandon{false};
    std::mutex m_runLock;
    std::condition_variable m_runEnd;
    // Under m_runLock until m_runDone: the run has ended, whether by an abandon and with the peer
    // still to be told, and how the peer stood: heard since our last write, and present at all.
    bool m_runDone = false;
    bool m_abandoned = false;
    bool m_tellAside = false;
    bool m_heardAtEnd = false;
    bool m_presentAtEnd = false;
    struct Pending
    {
        std::optional<qint64> transmitted;
        std::optional<qint64> received;
        QVariantMap snapshot;
    };
    std::mutex m_updateLock;
    Pending m_pending; // under m_updateLock
    QTimer m_updateTimer;
};
