// File transfer: the menu and toolbar commands, and the start of a transfer thread.
#include "terminal/window/WindowReceive.h"
#include "terminal/window/winTerm.h"

#include "common/FileChooser.h"
#include "connection/DataConnection.h"
#include "core/TerminalCore.h"
#include "platform/MessageDialog.h"
#include "stores/AppState.h"
#include "terminal/MonotonicClock.h"
#include "terminal/window/ReceiveState.h"
#include "terminal/window/WindowDialogs.h"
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

// Guards a repeated transfer. One missing file refuses the whole list: of two files sent before,
// with one deleted since, the answer is false. An empty list is false as well, which is what lets
// DoSendFiles take the first entry afterwards.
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
    // cleanPath drops a trailing slash, and that decides the result for folders: "/a/b/" becomes
    // "/a/b", whose absolutePath is "/a". With the slash left on, absolutePath would give "/a/b"
    // itself.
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
    // The flag is only ever raised here. A notice that was already standing is kept even if the
    // port reports no bytes now.
    w.core().flow().RXDataAvailable =
        w.core().flow().RXDataAvailable || port->RXBytesAvailable() > 0;
    w.receive().GetReceivedData(QByteArray());
}

} // namespace

bool winTerm::transferActive() const
{
    return mTransfer->running();
}

int winTerm::FileXferStatus() const
{
    return mTransfer->status();
}

// With `again` the files of the last send go out without a question, provided they all still
// exist. Otherwise the user picks a protocol and then files, and the choice is remembered for the
// next time. Both ways meet at the end, where the mode decides between the text send path and a
// transfer thread.
void winTerm::DoSendFiles(bool again)
{
    noteHandler(QStringLiteral("DoSendFiles"), this, again ? 1 : 0);
    if (!again) {
        // Without a chooser there is no answer: the command ends as a cancelled one.
        WindowDialogs *dialogs = WindowDialogs::installed();
        if (!dialogs)
            return;
        dialogs->chooseTransfer(*this, QStringLiteral("SEND"));
        // The window may have begun to close while the dialog was open, so that is checked along
        // with a cancel before the next dialog appears.
        if (mTransfer->FileXferAbort() || mClosing)
            return;
        AppState *app = AppState::instance();
        const QString start =
            startFolder(mDialogs.LastSendTextFolder(), app ? app->LastSendTextFolder : QString());
        // The mode is read after chooseTransfer has returned, so a mode set while it was open
        // counts. Only YMODEM lets the user pick several files; for the others the single answer
        // is wrapped in a list.
        const QStringList chosen =
            core().settings().transfer.FileXferMode == ModemState::YMODEM
                ? FileChooser::openMany(this, sendWords(true), start, AllFiles)
                : QStringList{FileChooser::open(this, sendWords(false), start, AllFiles)};
        // Both tests are needed. A cancelled single chooser gives a list that holds one empty
        // string, not an empty list.
        if (chosen.isEmpty() || chosen.constFirst().isEmpty())
            return;
        // Stored only after a real choice, so cancelling the chooser leaves the earlier files in
        // place for a repeat.
        mTransfer->setFiles(chosen);
        mDialogs.setLastSendTextFolder(folderAround(chosen.constFirst()));
        if (app)
            app->LastSendTextFolder = mDialogs.LastSendTextFolder();
    } else if (!allExist(mTransfer->files())) {
        QApplication::beep();
        return;
    }
    // Raw has no protocol, so its one file goes through the ordinary send path. The list can't be
    // empty here: one branch above has checked the first entry and the other has passed allExist.
    if (core().settings().transfer.FileXferMode == ModemState::Raw)
        transmit().SendTextFile(mTransfer->files().constFirst());
    else
        SendFiles(mTransfer->files(), core().settings().transfer.FileXferMode);
}

// The receiving twin of DoSendFiles. What is asked for depends on the mode: YMODEM wants a folder
// to put files in, the other modes want the name of one file to save.
void winTerm::DoReceiveFiles(bool again)
{
    noteHandler(QStringLiteral("DoReceiveFiles"), this, again ? 1 : 0);
    if (!again) {
        // Without a chooser there is no answer: the command ends as a cancelled one.
        WindowDialogs *dialogs = WindowDialogs::installed();
        if (!dialogs)
            return;
        dialogs->chooseTransfer(*this, QStringLiteral("RECV"));
        if (mTransfer->FileXferAbort() || mClosing)
            return;
        AppState *app = AppState::instance();
        const QString start =
            startFolder(mTransfer->LastReceiveFolder(), app ? app->LastReceiveFolder : QString());
        const QString target = core().settings().transfer.FileXferMode == ModemState::YMODEM
                                   ? FileChooser::folder(this, receiveWords(true), start)
                                   : FileChooser::save(this, receiveWords(false), start, QString());
        if (target.isEmpty())
            return;
        // For YMODEM the target is itself a folder, and its parent is what gets remembered:
        // choosing "/data/in" stores "/data", so the next chooser opens where that folder can be
        // seen.
        mTransfer->setLastReceiveFolder(folderAround(target));
        if (app)
            app->LastReceiveFolder = mTransfer->LastReceiveFolder();
        mTransfer->setReceiveFolderitem(target);
    } else if (!allExist({mTransfer->ReceiveFolderitem()})) {
        // A repeat needs the earlier target still on disk, be it the file or the folder; if it is
        // gone, nothing is started.
        QApplication::beep();
        return;
    }
    if (core().settings().transfer.FileXferMode != ModemState::Raw)
        ReceiveFiles(mTransfer->ReceiveFolderitem(), core().settings().transfer.FileXferMode);
}

bool winTerm::SendFiles(const QStringList &sendFiles, int mode)
{
    noteHandler(QStringLiteral("SendFiles"), this, mode);
    return startTransfer(ModemState::SendTask, sendFiles, mode);
}

bool winTerm::ReceiveFiles(const QString &target, int mode)
{
    noteHandler(QStringLiteral("ReceiveFiles"), this, mode);
    return startTransfer(ModemState::ReceiveTask, {target}, mode);
}

// Starts a transfer and returns while it is still under way: true means started, not completed,
// and false means that another one was running. Progress comes back through
// FileXferStatusUpdateHandler. The steps before Send or Receive have to stay in front of them,
// since they hook up the display and empty the line of older data.
bool winTerm::startTransfer(int task, const QStringList &items, int mode)
{
    // Two transfers never share one connection.
    if (mTransfer->running()) {
        // A running script gets only the false result, so that no message box holds it up waiting
        // for a click.
        if (!core().flags().ScriptIsRunning) {
            Platform::DialogRequest request;
            request.title = QStringLiteral("Brenvale - File Transfer (%1)").arg(WindowTitle());
            request.message = QStringLiteral("A file transfer is running in this window.");
            request.explanation =
                QStringLiteral("Wait until it has ended, or cancel it, before starting another.");
            request.buttons = {QStringLiteral("OK")};
            request.defaultButton = 0;
            request.icon = Platform::DialogIcon::Caution;
            request.parent = this;
            Platform::showDialog(request);
        }
        return false;
    }
    auto *transfer = new multiModem(tPort(), mode, 16, 20, this);
    // Reached only when no transfer is running, so the one being replaced has ended or there was
    // none.
    mTransfer->replace(transfer);
    // The handler is told which transfer an update belongs to. Connected before the start, so the
    // first update is not missed; the window as context ends the connection when it is destroyed.
    connect(transfer, &Platform::CooperativeThread::userInterfaceUpdate, this,
            [this, transfer](const QList<QVariantMap> &dictionaries) {
                FileXferStatusUpdateHandler(transfer, dictionaries);
            });
    // Without installed dialogs the transfer goes ahead with no progress display.
    if (WindowDialogs *dialogs = WindowDialogs::installed()) {
        dialogs->openTransferProgress(*this);
        dialogs->updateTransferProgress(*this, QStringLiteral("Connecting..."), QString(),
                                        QString(), QString(), 0, 0);
    }
    // What came before the transfer takes the line is received as any data is (view, capture,
    // forwarding, counters). Of it, only a receiver's request or cancel still standing counts at
    // a send's start: a banner or an echo printed meanwhile is no failure of the transfer.
    takeInWaitingData(*this);
    // Taken after the waiting data has gone through the receive path, so that a request found in
    // it is included. It is taken for a receive too, but only a send makes use of it.
    const QByteArray standing = receive().receiveState().receiverRequest.take(monotonicMs());
    if (task == ModemState::SendTask) {
        // Has to come before Send, so that a receiver already asking for data is known when the
        // transfer begins.
        transfer->takeEarlyInput(standing);
        transfer->Send(items);
    } else {
        // value(0) gives an empty string for an empty list where first() would not be allowed;
        // ReceiveFiles passes exactly one entry.
        transfer->Receive(items.value(0));
    }
    return true;
}

int winTerm::transferMode() const
{
    return core().settings().transfer.FileXferMode;
}

// Writes the same setting that DoSendFiles and DoReceiveFiles read, so it also changes the mode a
// repeated transfer uses.
void winTerm::setTransferMode(int mode)
{
    core().settings().transfer.FileXferMode = mode;
}
