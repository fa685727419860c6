// File transfer: the menu and toolbar commands, and the start of a transfer thread.
#include "terminal/window/winTerm.h"

#include "common/FileChooser.h"
#include "platform/MessageDialog.h"
#include "stores/AppState.h"
#include "terminal/MonotonicClock.h"
#include "terminal/window/ReceiveState.h"
#include "terminal/window/WindowDialogs.h"
#include "transfer/multiModem.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString AllFiles = QStringLiteral("All Files (*)");

// Keeps the window's receive path off the line while a transfer command asks its questions, so
// that a peer's request made meanwhile reaches the transfer, not the view.
class SettingUp
{
public:
    explicit SettingUp(bool &flag)
        : m_flag(flag)
        , m_was(flag)
    {
        m_flag = true;
    }
    ~SettingUp() { m_flag = m_was; }
    SettingUp(const SettingUp &) = delete;
    SettingUp &operator=(const SettingUp &) = delete;

private:
    bool &m_flag;
    const bool m_was;
};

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

} // namespace

// A receiver already waiting on the line asked before the command was chosen, and asks again
// only after its own time-out (ten seconds): its last request still stands.
QByteArray winTerm::waitingRequest()
{
    constexpr double requestStandsMs = 10000;
    const ReceiveState &state = receiveState();
    const bool request = state.lastByte == 'C' || state.lastByte == 0x15; // CRC or checksum
    if (!request || state.lastByteAtMs < 0 || monotonicMs() - state.lastByteAtMs > requestStandsMs)
        return QByteArray();
    return QByteArray(1, state.lastByte);
}

bool winTerm::transferActive() const
{
    return transferSettingUp || (xm && xm->isRunning());
}

int winTerm::FileXferStatus() const
{
    return xm ? int(xm->Status) : 0;
}

void winTerm::DoSendFiles(bool again)
{
    noteHandler(QStringLiteral("DoSendFiles"), this, again ? 1 : 0);
    const SettingUp settingUp(transferSettingUp);
    if (!again) {
        // Without a chooser there is no answer: the command ends as a cancelled one.
        WindowDialogs *dialogs = WindowDialogs::installed();
        if (!dialogs)
            return;
        dialogs->chooseTransfer(*this, QStringLiteral("SEND"));
        if (FileXferAbort || isClosing)
            return;
        AppState *app = AppState::instance();
        const QString start =
            startFolder(LastSendTextFolder, app ? app->LastSendTextFolder : QString());
        const QStringList chosen =
            FileXferMode == ModemState::YMODEM
                ? FileChooser::openMany(this, sendWords(true), start, AllFiles)
                : QStringList{FileChooser::open(this, sendWords(false), start, AllFiles)};
        if (chosen.isEmpty() || chosen.constFirst().isEmpty())
            return;
        files = chosen;
        LastSendTextFolder = folderAround(chosen.constFirst());
        if (app)
            app->LastSendTextFolder = LastSendTextFolder;
    } else if (!allExist(files)) {
        QApplication::beep();
        return;
    }
    if (FileXferMode == ModemState::Raw)
        SendTextFile(files.constFirst());
    else
        SendFiles(files, FileXferMode);
}

void winTerm::DoReceiveFiles(bool again)
{
    noteHandler(QStringLiteral("DoReceiveFiles"), this, again ? 1 : 0);
    const SettingUp settingUp(transferSettingUp);
    if (!again) {
        // Without a chooser there is no answer: the command ends as a cancelled one.
        WindowDialogs *dialogs = WindowDialogs::installed();
        if (!dialogs)
            return;
        dialogs->chooseTransfer(*this, QStringLiteral("RECV"));
        if (FileXferAbort || isClosing)
            return;
        AppState *app = AppState::instance();
        const QString start =
            startFolder(LastReceiveFolder, app ? app->LastReceiveFolder : QString());
        const QString target = FileXferMode == ModemState::YMODEM
                                   ? FileChooser::folder(this, receiveWords(true), start)
                                   : FileChooser::save(this, receiveWords(false), start, QString());
        if (target.isEmpty())
            return;
        LastReceiveFolder = folderAround(target);
        if (app)
            app->LastReceiveFolder = LastReceiveFolder;
        ReceiveFolderitem = target;
    } else if (!allExist({ReceiveFolderitem})) {
        QApplication::beep();
        return;
    }
    if (FileXferMode != ModemState::Raw)
        ReceiveFiles(ReceiveFolderitem, FileXferMode);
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

bool winTerm::startTransfer(int task, const QStringList &items, int mode)
{
    // Two transfers never share one connection.
    if (xm && xm->isRunning()) {
        if (!ScriptIsRunning) {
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
    if (xm)
        xm->deleteLater();
    auto *transfer = new multiModem(tPort(), mode, 16, 20, this);
    xm = transfer;
    connect(transfer, &Platform::CooperativeThread::userInterfaceUpdate, this,
            [this, transfer](const QList<QVariantMap> &dictionaries) {
                FileXferStatusUpdateHandler(transfer, dictionaries);
            });
    if (WindowDialogs *dialogs = WindowDialogs::installed()) {
        dialogs->openTransferProgress(*this);
        dialogs->updateTransferProgress(*this, QStringLiteral("Connecting..."), QString(),
                                        QString(), QString(), 0, 0);
    }
    // What came since the command was chosen is the transfer's, never the view's or the
    // capture's: a receiver's requests start a send at once; before a receive, when the sender
    // waits for our first request, it is stale and goes, as a receiver empties its line first.
    const QByteArray early = PortOpen && tPort() ? tPort()->ReadAll() : QByteArray();
    if (task == ModemState::SendTask)
        transfer->takeEarlyInput(early.isEmpty() ? waitingRequest() : early);
    else
        ByteCountRX += quint64(early.size());
    if (task == ModemState::SendTask)
        transfer->Send(items);
    else
        transfer->Receive(items.value(0));
    return true;
}
