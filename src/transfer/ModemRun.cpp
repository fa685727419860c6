#include "transfer/ModemRun.h"

#include "transfer/ModemBlock.h"
#include "transfer/ModemFiles.h"
#include "transfer/ModemLink.h"
#include "transfer/ModemState.h"
#include "transfer/ReceivedFileWriter.h"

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

void ModemRun::fail(const QString &line, bool tellPeer)
{
    s.AddLog(line);
    m_result = ModemState::Failed;
    s.tellPeer = s.tellPeer || tellPeer;
}

ModemCoroutine<void> ModemRun::Run()
{
    s.isDone = false;
    s.Status = ModemState::Starting;
    s.postSnapshot();
    m_result = ModemState::Failed;
    if (s.mFiles.isEmpty())
        fail(QStringLiteral("recv: No file specified"));
    else if (s.mFiles.constFirst().isEmpty())
        fail(QStringLiteral("recv: Folderitem is nil"));
    else
        co_await dispatch();
    // The result is known now, whatever the line does next; the files are closed, a partial one
    // removed. What is left is for the peer and the line alone.
    s.decide(m_result);
    co_await afterTheEnd();
}

ModemCoroutine<void> ModemRun::afterTheEnd()
{
    const qint64 endedAt = m_link.now();
    if (s.tellPeer)
        co_await m_link.Abort();
    if (s.mTask == ModemState::ReceiveTask && s.Status <= 0)
        co_await m_link.dropLeftovers(endedAt);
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
    if (path.isEmpty())
        return QStringLiteral("send: Folderitem is nil");
    if (info.isDir())
        return QStringLiteral("send: %1 is a directory").arg(s.mFilename);
    file.setFileName(s.mFile);
    if (file.open(QIODevice::ReadOnly)) {
        // The size of the file that is sent, which the path may no longer name by the time its
        // receiver asks for it.
        s.mFileSize =
            ModemFiles::describeOpen(file).value_or(ModemFiles::OpenFileFacts{s.mFileSize, 0}).size;
        return QString();
    }
    s.AddLog(QStringLiteral("send: TextInputStream is nil"));
    return QStringLiteral("send: %1 could not be opened: %2").arg(s.mFilename, file.errorString());
}

ModemCoroutine<void> ModemRun::sendOne()
{
    s.numFiles = s.mFileNo = 1;
    QFile file;
    const QString why = openToSend(s.mFiles.constFirst(), file);
    if (!why.isEmpty()) {
        fail(why);
        co_return;
    }
    m_result = co_await m_sender.mSend(&file);
}

ModemCoroutine<void> ModemRun::sendBatch()
{
    s.numFiles = int(s.mFiles.size());
    s.mFileNo = 0;
    int sent = 0;
    for (const QString &path : std::as_const(s.mFiles)) {
        ++s.mFileNo;
        QFile file;
        // A file that cannot be sent ends the batch: the receiver is told with the cancel
        // sequence, never with the block that ends a batch, which says that all went well.
        const QString why = openToSend(path, file);
        if (!why.isEmpty()) {
            fail(why);
            co_return;
        }
        const qint64 result = co_await m_sender.mSend(&file);
        if (result <= 0) {
            m_result = result;
            co_return;
        }
        s.keptFiles.append(s.mFilename);
        ++sent;
    }
    s.mFile.clear();
    s.mFilename.clear();
    s.mFileSize = 0;
    // Every file is through: a receiver that leaves now has had all of them.
    s.resultIfLineEnds = sent;
    co_await m_sender.mSend(nullptr);
    m_result = sent;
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
    // Written through the writer alone, so that a disk that fills fails the block that did not fit.
    QSaveFile file(s.mFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        s.AddLog(QStringLiteral("recv: TextOutputStream is nil"));
        fail(cannotWrite(info.absolutePath(), file.errorString()));
        co_return;
    }
    ReceivedFileWriter writer(file);
    const qint64 result = co_await m_receiver.mReceive(&writer, 1);
    // The commit waits for the disk, on the transfer's own thread. The sender has had our answer
    // to its end and left: it is not told.
    if (result > 0 && !writer.finish())
        fail(cannotWrite(info.absolutePath(), writer.errorString()), false);
    else if (result > 0 && !file.commit())
        fail(cannotWrite(info.absolutePath(), file.errorString()), false);
    else
        m_result = result;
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
    for (;;) {
        const bool more = co_await receiveBatchFile(folder, &received);
        if (!more)
            break;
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
        fail(cannotWrite(folder, file.errorString()));
        co_return false;
    }
    // A partial file goes, also when the run is torn down.
    auto removeTemporary = qScopeGuard([path = file.fileName()] { QFile::remove(path); });
    s.mFile = file.fileName();
    s.mFilename.clear();
    s.mFileSize = 0;
    ++s.mFileNo;
    ReceivedFileWriter writer(file);
    const qint64 result = co_await m_receiver.mReceive(&writer, 1);
    const bool whole = result <= 0 || writer.finish();
    file.close();
    // The empty header block ends the batch: it brought no file.
    if (result > 0 && s.mFilename.isEmpty()) {
        m_result = *received;
        co_return false;
    }
    ++s.numFiles;
    if (result <= 0) {
        m_result = result;
        co_return false;
    }
    // The sender waits for our request of its next file: it is told.
    if (!whole) {
        fail(cannotWrite(folder, writer.errorString()));
        co_return false;
    }
    ++*received;
    removeTemporary.dismiss();
    // The sender started without a header block: the file keeps its temporary name.
    if (s.mMode == ModemState::XMODEM1K) {
        s.keptFiles.append(QFileInfo(s.mFile).fileName());
        m_result = *received;
        co_return false;
    }
    co_return finishReceivedFile();
}

bool ModemRun::finishReceivedFile()
{
    if (s.mFileSizeKnown && QFileInfo(s.mFile).size() > s.mFileSize)
        QFile::resize(s.mFile, s.mFileSize);
    const QString name = ModemBlock::safeFileName(s.mFilename);
    const QFileInfo temporary(s.mFile);
    if (name.isEmpty()) {
        s.AddLog(QStringLiteral("recv: the name %1 cannot be used; the file keeps the name %2")
                     .arg(s.mFilename, temporary.fileName()));
        s.keptFiles.append(temporary.fileName());
        return true;
    }
    QString target = temporary.dir().filePath(name);
    if (ModemFiles::existsAtAll(target))
        target = temporary.dir().filePath(name + QStringLiteral("__") + temporary.fileName());
    if (ModemFiles::renameNoReplace(s.mFile, target)) {
        s.keptFiles.append(QFileInfo(target).fileName());
        return true;
    }
    // Still there under its temporary name, or gone with its folder: then the batch fails.
    if (ModemFiles::existsAtAll(s.mFile)) {
        s.AddLog(QStringLiteral("recv: %1 could not be named %2")
                     .arg(temporary.fileName(), QFileInfo(target).fileName()));
        s.keptFiles.append(temporary.fileName());
        return true;
    }
    fail(cannotWrite(temporary.absolutePath(),
                     QStringLiteral("%1 is gone with it").arg(s.mFilename)));
    return false;
}
