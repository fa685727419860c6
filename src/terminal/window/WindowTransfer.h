#pragma once

#include "transfer/FileTransferState.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class multiModem;
class winTerm;

// The window's file transfers: the menu and toolbar commands, the start of a transfer thread on
// the window's connection, and what the window does with the thread's reports.
class WindowTransfer
{
public:
    explicit WindowTransfer(winTerm &window);

    // The menu and toolbar commands: ask for the protocol and the files, or repeat the last.
    void DoSendFiles(bool again);
    void DoReceiveFiles(bool again);
    // Start a transfer without any question: files to send, or the target (a file for modes 1 to
    // 3, a folder for YMODEM). False when a transfer runs in this window already.
    bool SendFiles(const QStringList &sendFiles, int mode);
    bool ReceiveFiles(const QString &target, int mode);
    void FileXferStatusUpdateHandler(multiModem *sender, const QList<QVariantMap> &dictionaries);
    // From a transfer's start until its run has returned, the connection is the transfer's.
    bool transferActive() const;
    // The status of the window's current or last transfer (0 when it had none), and whether
    // one is running now: its result still open.
    int FileXferStatus() const;
    bool FileXferRunning() const;
    FileTransferState &fileTransfer() { return mState; }
    // The protocol of the next transfer (0 Raw, 1 to 4), one of the window's settings.
    int transferMode() const;
    void setTransferMode(int mode);
    // A result that came while a close question waited, shown once none waits (and the window
    // stays); nothing when there is none.
    void showHeldResult();
    // What the status bar says of the last transfer: after the user's cancel, the files that
    // went whole before it. Empty from the next start.
    const QString &endNote() const { return mEndNote; }

private:
    // A result to show: its text, the message-box flags and, for a failure, the log to offer.
    struct Report
    {
        QString text;
        int flags = 0;
        QStringList log;
        int mode = 0;
    };

    bool startTransfer(int task, const QStringList &items, int mode);
    void noteUserCancel(const QVariantMap &snapshot);
    void reportTransferEnd(multiModem *transfer, const QString &text, int flags);
    void showReport(const Report &report);
    void showTransferFailure(const Report &report);

    winTerm &w;
    FileTransferState mState;
    std::optional<Report> mHeld;
    QString mEndNote;
};
