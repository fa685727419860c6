#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <mutex>

// Everything one transfer shares between its run, its sender, its receiver and the window that
// watches it. The protocol code works on it alone, so tests drive it without any thread.
struct ModemState
{
    enum Modes { Raw = 0, XMODEM = 1, XMODEMCRC = 2, XMODEM1K = 3, YMODEM = 4 };
    enum Tasks { NoTask = 0, SendTask = 1, ReceiveTask = 2 };
    static constexpr int DefaultLineQuietMs = 100;
    // The machine's clock ticks in milliseconds: the least moment it can wait.
    static constexpr int SerialBlockPauseMs = 1;
    // Status values besides the positive counts of a success.
    enum StatusValues {
        NotStarted = 0,
        Starting = -3,
        Transferring = -2,
        Failed = -1,
        UserCanceled = -10,
        PeerCanceled = 0
    };

    // What the transfer was asked to do.
    int mMode = XMODEM;
    int mTask = NoTask;
    int mRetry = 10;
    int mTimeOut = 10; // seconds
    QStringList mFiles;

    // The file in hand.
    QString mFile; // its path; empty when none
    QString mFilename;
    qint64 mFileSize = 0;
    bool mFileSizeKnown = false; // a YMODEM header block gave a length
    int numFiles = 0;
    int mFileNo = 0;

    // Blocks and checks.
    bool crc_mode = false;
    int packet_size = 0;
    int mpSize = 0;
    int total_packets = 0;
    int success_count = 0;
    int error_count = 0;
    // Data moved in the current file (padding included) and the size of its last data block.
    qint64 fileBytesDone = 0;
    int dataBlockSize = 0;
    // A send's status should the line go now, every block acknowledged and the end said; else -1.
    qint64 resultIfLineEnds = -1;
    // The send failed only in that its end went unanswered: the receiver may have kept the file.
    bool endUnconfirmed = false;
    // How long the line must stay silent before a burst of noise or stale answers counts as over.
    int lineQuietMs = DefaultLineQuietMs;
    // How long after the answer it follows a data block goes once a block has had to go again
    // (0: at once). The tools' receivers empty their input right after each answer, and on a
    // serial line (a pseudo-terminal above all) their answer can wake us before they have: a block
    // sent at once is then thrown away and costs their time-out, once rather than again and again.
    // A TCP connection has no input to empty: there blocks always go at once.
    int blockPauseMs = SerialBlockPauseMs;
    // The end owes the peer the cancel sequence, not yet sent.
    bool tellPeer = false;
    // The files of a batch that went whole, by the names they have now.
    QStringList keptFiles;

    // Status and Cancel are shared between the threads at any moment; isDone is set by the window
    // once the transfer has ended. Log grows until the run has returned: other threads read it
    // through logLines().
    std::atomic<qint64> Status{NotStarted};
    std::atomic<bool> Cancel{false};
    // Set by the window once the result is decided: what is left to do on the line stops at once.
    std::atomic<bool> LineWanted{false};
    bool isDone = false;
    QStringList Log;

    // Where status dictionaries go; none in plain use.
    std::function<void(const QVariantMap &)> post;
    // Called once the result is decided, its snapshot posted.
    std::function<void()> onDecided;
    // Where the byte counts go instead of a dictionary each, when set.
    std::function<void(bool transmitted, qint64 count)> count;
    // The wall clock for temporary file names; tests give a fixed one.
    std::function<QDateTime()> wallClock = [] { return QDateTime::currentDateTime(); };

    int Mode() const { return mMode; }
    qint64 timeOutMs() const { return qint64(mTimeOut) * 1000; }
    void AddLog(const QString &line);
    QStringList logLines() const;
    // A snapshot, while the result is open: the one that carries the result is the last.
    void postSnapshot()
    {
        if (post && !m_decided)
            post(GetSnapshot());
    }
    // The transfer's result, once: the first final status stands, whatever the line does after.
    // False when it was decided before.
    bool decide(qint64 status);
    bool decided() const { return m_decided; }
    void postCount(const QString &key, qint64 bytes);
    QVariantMap GetSnapshot() const;
    // A data block of size bytes was moved in the current file.
    void countDataBlock(int size)
    {
        fileBytesDone += size;
        dataBlockSize = size;
    }
    // The blocks the current file takes in the block size in use: those moved, and the rest of
    // its known length in the size of its last data block. 0 until both are known.
    qint64 filePackets() const;

    // Block size by mode; 0 for a mode that has none.
    static int blockSize(int mode);
    // The log name of a received byte; -1 stands for nothing received.
    static QString LookupCode(int byte);
    static bool isFinalStatus(qint64 status) { return status >= Failed || status == UserCanceled; }

private:
    std::atomic<bool> m_decided{false};
    mutable std::mutex m_logLock;
};
