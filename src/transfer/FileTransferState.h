#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class multiModem;

// A window's file transfers: the running or last one, what the last send and receive chose (for
// Send Again and Receive Again), the chooser's answer and the progress window shown meanwhile.
class FileTransferState
{
public:
    // The running transfer, or the last one; nullptr before the first.
    multiModem *xm() const;
    // A new transfer takes the place of the last one, which is deleted once it has returned.
    void replace(multiModem *transfer);
    // From a transfer's start until its result is decided.
    bool running() const;
    // From a transfer's start until its run has returned and the line is the connection's again
    // (a moment after the result: the peer told, a receive's leftovers dropped).
    bool ownsLine() const;
    // The line is wanted for the next transfer: the last one, its result decided, gives it back.
    void letGo();
    // The current or last transfer's status; 0 when there was none.
    int status() const;
    void cancel();
    // Ends the running transfer at once, its peer told, before the line closes.
    void abandon();

    // Set by the protocol chooser: true when it was cancelled.
    bool FileXferAbort() const { return mAbort; }
    void setFileXferAbort(bool abort) { mAbort = abort; }
    const QStringList &files() const { return mFiles; } // the last send
    void setFiles(const QStringList &files) { mFiles = files; }
    const QString &ReceiveFolderitem() const { return mReceiveTarget; } // the last receive's target
    void setReceiveFolderitem(const QString &target) { mReceiveTarget = target; }
    const QString &LastReceiveFolder() const { return mReceiveFolder; }
    void setLastReceiveFolder(const QString &folder) { mReceiveFolder = folder; }

    // The progress window of the running transfer; it goes when the window is deleted.
    QWidget *progressWindow() const { return mProgress; }
    void setProgressWindow(QWidget *window) { mProgress = window; }
    // A closing progress window lets go of its place only while it is the one shown.
    void forgetProgressWindow(QWidget *window)
    {
        if (mProgress == window)
            mProgress = nullptr;
    }

private:
    QPointer<multiModem> mTransfer;
    bool mAbort = false;
    QStringList mFiles;
    QString mReceiveTarget;
    QString mReceiveFolder;
    QPointer<QWidget> mProgress;
};
