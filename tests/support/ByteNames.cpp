/*
 * Creates, reads, lists and removes files through the system's own calls, handing over each path
 * as raw bytes, so that no conversion to QString can change a name. A TempFolder gives a test its
 * directory, the free functions take full paths beneath it, and its destructor clears the tree.
 * Failures come back as values: false, "<missing>", an empty list or an empty path.
 */
#include "ByteNames.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ByteNames {

QByteArray settingsName()
{
    // The dot ends the second hex escape; a letter from a to f in its place would be read as part
    // of the number.
    return QByteArrayLiteral("Lab\xff\xfe.BrenvaleSettings");
}

bool write(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool whole = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // close() stands first so that the descriptor is released after a short write too; the other
    // way round, && would skip it.
    return ::close(fd) == 0 && whole;
}

QByteArray read(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArrayLiteral("<missing>");
    QByteArray bytes;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, got);
    ::close(fd);
    return bytes;
}

QList<QByteArray> entries(const QByteArray &folder)
{
    QList<QByteArray> names;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    // readdir() promises no order, so sorting lets a test compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}

TempFolder::TempFolder()
{
    // mkdtemp() overwrites the six X in place and so needs a writable buffer. On failure m_path
    // stays empty, which isValid() reports and the destructor checks.
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/brenvale-bytes-XXXXXX";
    if (::mkdtemp(pattern.data()))
        m_path = pattern;
}

TempFolder::~TempFolder()
{
    if (m_path.isEmpty())
        return;
    // Folders a test left closed to their owner are opened first, so that what is in them goes.
    const auto remove = [](const char *path, const struct stat *, int kind, struct FTW *) {
        // With FTW_DEPTH a folder is reported after its contents, as FTW_DP, so rmdir() comes once
        // they have been unlinked. Returning 0 keeps the walk going.
        if (kind == FTW_DP)
            ::rmdir(path);
        else
            ::unlink(path);
        return 0;
    };
    ::chmod(m_path.constData(), 0700);
    ::nftw(m_path.constData(), remove, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace ByteNames
