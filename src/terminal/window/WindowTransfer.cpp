// File transfer: the menu and toolbar commands, and the start of a transfer thread.
#include "terminal/window/WindowTransfer.h"
#include "terminal/window/WindowReceive.h"

#include "terminal/window/winTerm.h"

#include "common/FileChooser.h"
#include "connection/DataConnection.h"
#include "core/TerminalCore.h"
#include "diagnostics/debug.h"
#include "platform/MessageDialog.h"
#include "stores/AppState.h"
#include "terminal/MonotonicClock.h"
#include "terminal/window/ReceiveState.h"
#include "terminal/window/WindowDialogs.h"
#include "terminal/window/WindowStatusBar.h"
#include "terminal/window/WindowTransmit.h"
#include "transfer/FileTransferState.h"
#include "transfer/multiModem.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString AllFiles = QStringLiteral("All Files (*)");

FileChooser::Words sendWords(bool batch)
{
    return batch
               ? FileChooser::Words(QStringLiteral("Send File(s)"), QStringLiteral("Select Files"),
                                    QStringLiteral("Select one or more files to be sent"))
               : FileChooser::Words(QStringLiteral("Send File"), QStringLiteral("Select File"),
                                    QStringLiteral("Select a file to be sent"));
}

FileChooser::Words receiveWords(bool batch)
{
    return batch ? FileChooser::Words(QStringLiteral("Receive Files"), QStringLiteral("Select"),
                                      QStringLiteral("Select a folder for the received data"))
                 : FileChooser::Words(QStringLiteral("Receive File"), QStringLiteral("Save File"),
                                      QStringLiteral("Enter a name for the received file"));
}

bool allExist(const QStringList &items)
{
    if (items.isEmpty())
        return false;
    for (const QString &item : items) {
        if (item.isEmpty() || !QFileInfo::exists(item))
            return false;
    }
    return true;
}

// The window's own folder, else the one last used in any window.
QString startFolder(const QString &own, const QString &shared)
{
    return own.isEmpty() ? shared : own;
}

// The folder that holds a chosen file, or that holds a chosen folder.
QString folderAround(const QString &item)
{
    return QFileInfo(QDir::cleanPath(item)).absolutePath();
}

// The window reads the line this once more before a transfer takes it, also what no notice has
// brought in yet.
void takeInWaitingData(winTerm &w)
{
    DataConnection *port = w.tPort();
    if (!w.core().link().PortOpen || !port)
        return;
    port->Poll();
    w.core().flow().RXDataAvailable =
        w.core().flow().RXDataAvailable || port->RXBytesAvailable() > 0;
    w.receive().GetReceivedData(QByteArray());
}

} // namespace

WindowTransfer::WindowTransfer(winTerm &window)
    : w(window)
{}

bool WindowTransfer::transferActive() const
{
    return mState.ownsLine();
}

bool WindowTransfer::FileXferRunning() const
{
    return mState.running();
}

int WindowTransfer::FileXferStatus() const
{
    return mState.status();
}

void WindowTransfer::DoSendFiles(bool again)
{
    w.noteHandler(QStringLiteral("DoSendFiles"), &w, again ? 1 : 0);
    if (!again) {
        // Without a chooser there is no answer: the command ends as a cancelled one.
        WindowDialogs *dialogs = WindowDialogs::installed();
        if (!dialogs)
            return;
        dialogs->chooseTransfer(w, QStringLiteral("SEND"));
        if (mState.FileXferAbort() || w.isClosing())
            return;
        AppState *app = AppState::instance();
        const QString start = startFolder(w.dialogMemory().LastSendTextFolder(),
                                          app ? app->LastSendTextFolder : QString());
        const QStringList chosen =
            w.core().settings().transfer.FileXferMode == ModemState::YMODEM
                ? FileChooser::openMany(&w, sendWords(true), start, AllFiles)
                : QStringList{FileChooser::open(&w, sendWords(false), start, AllFiles)};
        if (chosen.isEmpty() || chosen.constFirst().isEmpty())
            return;
        mState.setFiles(chosen);
        w.dialogMemory().setLastSendTextFolder(folderAround(chosen.constFirst()));
        if (app)
            app->LastSendTextFolder = w.dialogMemory().LastSendTextFolder();
    } else if (!allExist(mState.files())) {
        QApplication::beep();
        return;
    }
    if (w.core().settings().transfer.FileXferMode == ModemState::Raw)
        w.transmit().SendTextFile(mState.files().constFirst());
    else
        SendFiles(mState.files(), w.core().settings().transfer.FileXferMode);
}

void WindowTransfer::DoReceiveFiles(bool again)
{
    w.noteHandler(QStringLiteral("DoReceiveFiles"), &w, again ? 1 : 0);
    if (!again) {
        // Without a chooser there is no answer: the command ends as a cancelled one.
        WindowDialogs *dialogs = WindowDialogs::installed();
        if (!dialogs)
            return;
        dialogs->chooseTransfer(w, QStringLiteral("RECV"));
        if (mState.FileXferAbort() || w.isClosing())
            return;
        AppState *app = AppState::instance();
        const QString start =
            startFolder(mState.LastReceiveFolder(), app ? app->LastReceiveFolder : QString());
        const QString target = w.core().settings().transfer.FileXferMode == ModemState::YMODEM
                                   ? FileChooser::folder(&w, receiveWords(true), start)
                                   : FileChooser::save(&w, receiveWords(false), start, QString());
        if (target.isEmpty())
            return;
        mState.setLastReceiveFolder(folderAround(target));
        if (app)
            app->LastReceiveFolder = mState.LastReceiveFolder();
        mState.setReceiveFolderitem(target);
    } else if (!allExist({mState.ReceiveFolderitem()})) {
        QApplication::beep();
        return;
    }
    if (w.core().settings().transfer.FileXferMode != ModemState::Raw)
        ReceiveFiles(mState.ReceiveFolderitem(), w.core().settings().transfer.FileXferMode);
}

bool WindowTransfer::SendFiles(const QStringList &sendFiles, int mode)
{
    w.noteHandler(QStringLiteral("SendFiles"), &w, mode);
    return startTransfer(ModemState::SendTask, sendFiles, mode);
}

bool WindowTransfer::ReceiveFiles(const QString &target, int mode)
{
    w.noteHandler(QStringLiteral("ReceiveFiles"), &w, mode);
    return startTransfer(ModemState::ReceiveTask, {target}, mode);
}

bool WindowTransfer::startTransfer(int task, const QStringList &items, int mode)
{
    // Two transfers never share one connection.
    if (mState.running()) {
        if (!w.core().flags().ScriptIsRunning) {
            Platform::DialogRequest request;
            request.title = QStringLiteral("Brenvale - File Transfer (%1)").arg(w.WindowTitle());
            request.message = QStringLiteral("A file transfer is running in this window.");
            request.explanation =
                QStringLiteral("Wait until it has ended, or cancel it, before starting another.");
            request.buttons = {QStringLiteral("OK")};
            request.defaultButton = 0;
            request.icon = Platform::DialogIcon::Caution;
            request.parent = &w;
            Platform::showDialog(request);
        }
        return false;
    }
    // The last transfer's result is in: what it still does on the line gives way.
    mState.letGo();
    if (!mEndNote.isEmpty()) {
        mEndNote.clear();
        w.statusBar().SetStatusLabels();
    }
    auto *transfer = new multiModem(w.tPort(), mode, 16, 20, &w);
    mState.replace(transfer);
    QObject::connect(transfer, &multiModem::userInterfaceUpdate, &w,
                     [this, transfer](const QList<QVariantMap> &dictionaries) {
                         FileXferStatusUpdateHandler(transfer, dictionaries);
                     });
    // The line is the window's again: what the transfer left unread is received as any data,
    // and nothing of it (a receiver's late cancel or request) stands for the next transfer.
    QObject::connect(transfer, &multiModem::finished, &w, [this, transfer] {
        takeInWaitingData(w);
        w.receive().receiveState().receiverRequest.forget();
        // The developer's trace keeps each transfer's log, whole once its run has returned.
        debug::trace(transfer->logLines().join(QLatin1Char('\n')));
    });
    if (WindowDialogs *dialogs = WindowDialogs::installed()) {
        dialogs->openTransferProgress(w);
        dialogs->updateTransferProgress(w, QStringLiteral("Connecting..."), QString(), QString(),
                                        QString(), 0, 0);
    }
    // What came before the transfer takes the line is received as any data is (view, capture,
    // forwarding, counters). Of it, only a receiver's request still standing counts at a send's
    // start: a banner or an echo printed meanwhile is no failure of the transfer.
    takeInWaitingData(w);
    const QByteArray standing = w.receive().receiveState().receiverRequest.take(monotonicMs());
    if (task == ModemState::SendTask) {
        transfer->takeEarlyInput(standing);
        transfer->Send(items);
    } else {
        transfer->Receive(items.value(0));
    }
    return true;
}

int WindowTransfer::transferMode() const
{
    return w.core().settings().transfer.FileXferMode;
}

void WindowTransfer::setTransferMode(int mode)
{
    w.core().settings().transfer.FileXferMode = mode;
}
