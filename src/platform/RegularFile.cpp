#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int refuse(int fd, int error)
{
    if (fd >= 0)
        ::close(fd);
    errno = error;
    return -1;
}

} // namespace

int Platform::openRegularFileForWriting(const QString &path, bool append, int mode)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {
    };
    // Looked at first, so that no device is ever opened; looked at again once open, for a path
    // that changed in between.
    if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        return refuse(-1, EINVAL);
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0)
        return refuse(fd, errno);
    if (!S_ISREG(info.st_mode))
        return refuse(fd, EINVAL);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, (flags & ~O_NONBLOCK) | (append ? O_APPEND : 0)) < 0)
        return refuse(fd, errno);
    if (!append && ::ftruncate(fd, 0) != 0)
        return refuse(fd, errno);
    return fd;
}
