#include "platform/AtomicFile.h"

#include "platform/LocalPath.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

AtomicFile::Result systemFailure(int errorNumber)
{
    AtomicFile::Result result;
    result.ok = false;
    result.errorNumber = errorNumber != 0 ? errorNumber : EIO;
    result.reason = QString::fromLocal8Bit(std::strerror(result.errorNumber));
    return result;
}

bool writeWhole(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return ::fsync(fd) == 0;
}

// A new file beside the target, made with the umask's rights as any new file is.
int createAside(const QByteArray &name, QByteArray &aside)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        aside = name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::open(aside.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Owner-only when asked or in an owner-only folder, else the rights of the file it replaces; a
// new file keeps what the umask gave it.
bool setRights(int fd, const QByteArray &name, bool ownerOnly, const struct stat *old)
{
    struct stat folder;
    const QByteArray folderName = name.left(qMax(qsizetype(1), name.lastIndexOf('/')));
    const bool privateFolder = ::stat(folderName.constData(), &folder) == 0 &&
                               S_ISDIR(folder.st_mode) && !(folder.st_mode & 077);
    if (ownerOnly || privateFolder)
        return ::fchmod(fd, 0600) == 0;
    return !old || ::fchmod(fd, old->st_mode & 07777) == 0;
}

// A link is followed: the file it leads to is replaced, as Qt's save file does.
QByteArray finalName(const QByteArray &name)
{
    char *resolved = ::realpath(name.constData(), nullptr);
    const QByteArray result = resolved ? QByteArray(resolved) : name;
    ::free(resolved);
    return result;
}

// Qt's save file names its files in UTF-8 only: a name that holds other bytes is written the
// same way here, aside and then renamed over the old file.
AtomicFile::Result writeByName(const QString &path, const QByteArray &bytes, bool ownerOnly)
{
    const QByteArray name = finalName(LocalPath::toBytes(path));
    struct stat old;
    const bool existed = ::stat(name.constData(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode))
        return systemFailure(EINVAL);
    QByteArray aside;
    const int fd = createAside(name, aside);
    if (fd < 0)
        return systemFailure(errno);
    bool done = setRights(fd, name, ownerOnly, existed ? &old : nullptr) && writeWhole(fd, bytes);
    int error = errno;
    if (::close(fd) != 0 && done) {
        done = false;
        error = errno;
    }
    if (done && ::rename(aside.constData(), name.constData()) != 0) {
        done = false;
        error = errno;
    }
    if (!done) {
        ::unlink(aside.constData());
        return systemFailure(error);
    }
    return {};
}

} // namespace

AtomicFile::Result AtomicFile::write(const QString &path, const QByteArray &bytes, bool ownerOnly)
{
    if (!LocalPath::isUtf8(path))
        return writeByName(path, bytes, ownerOnly);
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
