#include "transfer/ModemRun.h"

#include "transfer/ModemBlock.h"
#include "transfer/ModemFiles.h"
#include "transfer/ModemLink.h"
#include "transfer/ModemState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

ModemRun::ModemRun(ModemState &state, ModemLink &link)
    : s(state)
    , m_link(link)
    , m_sender(state, link)
    , m_receiver(state, link)
{}

QString ModemRun::cannotWrite(const QString &folder, const QString &why)
{
    return QStringLiteral("recv: the folder %1 cannot be written: %2")
        .arg(QDir::toNativeSeparators(folder), why);
}

void ModemRun::fail(const QString &line)
{
    s.Status = ModemState::Failed;
    s.AddLog(line);
}

ModemCoroutine<void> ModemRun::Run()
{
    s.isDone = false;
    s.Status = ModemState::Starting;
    s.postSnapshot();
    if (s.mFiles.isEmpty())
        fail(QStringLiteral("recv: No file specified"));
    else if (s.mFiles.constFirst().isEmpty())
        fail(QStringLiteral("recv: Folderitem is nil"));
    else
        co_await dispatch();
    s.postSnapshot();
}

ModemCoroutine<void> ModemRun::dispatch()
{
    const bool send = s.mTask == ModemState::SendTask;
    const bool single = s.mMode >= ModemState::XMODEM && s.mMode <= ModemState::XMODEM1K;
    if (!send && s.mTask != ModemState::ReceiveTask)
        fail(QStringLiteral("Invalid task: %1").arg(s.mTask));
    else if (!single && s.mMode != ModemState::YMODEM)
        fail(send ? QStringLiteral("send: Invalid mode")
                  : QStringLiteral("recv: Invalid mode: %1").arg(s.mMode));
    else if (send && single)
        co_await sendOne();
    else if (send)
        co_await sendBatch();
    else if (single)
        co_await receiveOne();
    else
        co_await receiveBatch();
}

QString ModemRun::openToSend(const QString &path, QFile &file)
{
    const QFileInfo info(path);
    s.mFile = path;
    s.mFilename = info.fileName();
    s.mFileSize = info.size();
    if (info.isDir())
        return QStringLiteral("send: %1 is a directory").arg(s.mFilename);
    file.setFileName(s.mFile);
    if (file.open(QIODevice::ReadOnly))
        return QString();
    s.AddLog(QStringLiteral("send: TextInputStream is nil"));
    return QStringLiteral("send: %1 could not be opened: %2").arg(s.mFilename, file.errorString());
}

ModemCoroutine<void> ModemRun::sendOne()
{
    s.numFiles = s.mFileNo = 1;
    QFile file;
    if (const QString why = openToSend(s.mFiles.constFirst(), file); !why.isEmpty())
        fail(why);
    else
        s.Status = co_await m_sender.mSend(&file);
}

ModemCoroutine<void> ModemRun::sendBatch()
{
    s.numFiles = int(s.mFiles.size());
    s.mFileNo = 0;
    int sent = 0;
    for (const QString &path : std::as_const(s.mFiles)) {
        ++s.mFileNo;
        QFile file;
        const QString why =
            path.isEmpty() ? QStringLiteral("send: Folderitem is nil") : openToSend(path, file);
        if (!why.isEmpty()) {
            s.AddLog(why);
            s.postSnapshot();
            continue;
        }
        const qint64 result = co_await m_sender.mSend(&file);
        if (result <= 0) {
            s.Status = result;
            co_return;
        }
        ++sent;
    }
    s.mFile.clear();
    s.mFilename.clear();
    s.mFileSize = 0;
    // Every file is through: a receiver that leaves now has had all of them.
    s.resultIfLineEnds = sent;
    co_await m_sender.mSend(nullptr);
    s.Status = sent;
}

ModemCoroutine<void> ModemRun::receiveOne()
{
    s.mFile = s.mFiles.constFirst();
    s.numFiles = 0;
    s.mFileSize = 0;
    const QFileInfo info(s.mFile);
    if (info.isDir()) {
        fail(QStringLiteral("recv: %1 is a directory").arg(info.fileName()));
        co_return;
    }
    s.mFilename = info.fileName();
    s.mFileNo = 1;
    // Put in the target's place only once whole: a failed transfer leaves an old file as it was.
    QSaveFile file(s.mFile);
    if (!file.open(QIODevice::WriteOnly)) {
        s.AddLog(QStringLiteral("recv: TextOutputStream is nil"));
        fail(cannotWrite(info.absolutePath(), file.errorString()));
        co_return;
    }
    const qint64 result = co_await m_receiver.mReceive(&file, 1);
    // The commit waits for the disk, on the transfer's own thread.
    if (result > 0 && !file.commit())
        fail(QStringLiteral("recv: %1 could not be written").arg(s.mFilename));
    else
        s.Status = result;
}

ModemCoroutine<void> ModemRun::receiveBatch()
{
    const QString folder = s.mFiles.constFirst();
    if (!QFileInfo(folder).isDir()) {
        fail(QStringLiteral("recv: %1 is not a directory").arg(QFileInfo(folder).fileName()));
        co_return;
    }
    s.numFiles = s.mFileNo = 0;
    int received = 0;
    while (co_await receiveBatchFile(folder, &received)) {
        // The sender waits for our request of the next file: a cancel meanwhile is for it.
        m_link.setHeard(true);
        co_await m_link.pause(1000);
    }
}

ModemCoroutine<bool> ModemRun::receiveBatchFile(const QString &folder, int *received)
{
    QFile file;
    if (!ModemFiles::createTemporary(file, folder, s.wallClock())) {
        s.AddLog(QStringLiteral("recv: TextOutputStream is nil"));
        // A sender in the middle of the batch waits for our request of its next file.
        if (*received > 0)
            co_await m_link.Abort();
        fail(cannotWrite(folder, file.errorString()));
        co_return false;
    }
    // A partial file goes, also when the run is torn down.
    auto removeTemporary = qScopeGuard([path = file.fileName()] { QFile::remove(path); });
    s.mFile = file.fileName();
    s.mFilename.clear();
    s.mFileSize = 0;
    ++s.mFileNo;
    const qint64 result = co_await m_receiver.mReceive(&file, 1);
    file.close();
    // The empty header block ends the batch: it brought no file.
    if (result > 0 && s.mFilename.isEmpty()) {
        s.Status = *received;
        co_return false;
    }
    ++s.numFiles;
    if (result > 0) {
        ++*received;
        removeTemporary.dismiss();
    }
    // The sender started without a header block: the file keeps its temporary name.
    if (result <= 0 || s.mMode == ModemState::XMODEM1K) {
        s.Status = result > 0 ? *received : result;
        co_return false;
    }
    finishReceivedFile();
    co_return true;
}

void ModemRun::finishReceivedFile()
{
    if (s.mFileSizeKnown && QFileInfo(s.mFile).size() > s.mFileSize)
        QFile::resize(s.mFile, s.mFileSize);
    const QString name = ModemBlock::safeFileName(s.mFilename);
    const QFileInfo temporary(s.mFile);
    if (name.isEmpty()) {
        s.AddLog(QStringLiteral("recv: the name %1 cannot be used; the file keeps the name %2")
                     .arg(s.mFilename, temporary.fileName()));
        return;
    }
    QString target = temporary.dir().filePath(name);
    if (ModemFiles::existsAtAll(target))
        target = temporary.dir().filePath(name + QStringLiteral("__") + temporary.fileName());
    if (!ModemFiles::renameNoReplace(s.mFile, target))
        s.AddLog(QStringLiteral("recv: %1 could not be named %2")
                     .arg(temporary.fileName(), QFileInfo(target).fileName()));
}
