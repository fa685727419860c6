#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr QFileDevice::Permissions groupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                  QFileDevice::WriteOther | QFileDevice::ExeOther;

bool inPrivateFolder(const QString &path)
{
    const QFileInfo folder(QFileInfo(path).absolutePath());
    return folder.isDir() && !(folder.permissions() & groupOrOther);
}

// The failure as the system worded it when it happened; errno is read before anything else can
// change it.
AtomicFile::Result failure(const QSaveFile &file, int errorNumber)
{
    AtomicFile::Result result;
    result.ok = false;
    result.errorNumber = errorNumber != 0 ? errorNumber : EIO;
    result.reason =
        errorNumber != 0 ? QString::fromLocal8Bit(std::strerror(errorNumber)) : file.errorString();
    return result;
}

// The save writes beside the file and renames over it: a device, FIFO or socket at the path
// (or at the end of its links) would be replaced by a plain file, so it is refused instead.
bool replacesSomethingElse(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

} // namespace

AtomicFile::Result AtomicFile::write(const QString &path, const QByteArray &bytes, bool ownerOnly)
{
    QSaveFile file(path);
    if (replacesSomethingElse(path))
        return failure(file, EINVAL);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return failure(file, errno);
    if (ownerOnly || inPrivateFolder(path))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Flushing before the commit reports a write error with its cause; the commit alone would
    // only say that it failed.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const Result result = failure(file, errno);
        file.cancelWriting();
        return result;
    }
    errno = 0;
    if (!file.commit())
        return failure(file, errno);
    return {};
}

void AtomicFile::ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
