#include "transfer/ModemFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace ModemFiles {

bool existsAtAll(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

std::optional<OpenFileFacts> describeOpen(const QFile &file)
{
    struct stat info;
    if (file.handle() < 0 || ::fstat(file.handle(), &info) != 0)
        return std::nullopt;
    return OpenFileFacts{qint64(info.st_size), qint64(info.st_mtime)};
}

bool createTemporary(QFile &file, const QString &folder, const QDateTime &now)
{
    // "ymodem_temp_2024-03-05 14-07-09": the time in the SQL form with "-" for ":".
    const QString base = QDir(folder).filePath(QStringLiteral("ymodem_temp_") +
                                               now.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")));
    for (int n = 1; n <= 1000; ++n) {
        file.setFileName(n == 1 ? base : QStringLiteral("%1_%2").arg(base).arg(n));
        // NewOnly is an exclusive create: nothing that exists is opened or followed.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return true;
        if (!existsAtAll(file.fileName()))
            return false;
    }
    return false;
}

bool renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (!::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE))
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link never replaces anything either.
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    ::unlink(source.constData());
    return true;
}

} // namespace ModemFiles
