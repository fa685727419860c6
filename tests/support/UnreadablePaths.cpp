/*
 * Creates the unreadable candidates inside the temporary folder, which is declared first and so
 * exists when the paths are built.
 */
#include "UnreadablePaths.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

UnreadablePaths::UnreadablePaths()
    : folder(dir.filePath("folder.BrenvaleSettings"))
    , fifo(dir.filePath("fifo.BrenvaleSettings"))
    , large(dir.filePath("large.BrenvaleSettings"))
{
    QDir().mkpath(folder);
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    QFile file(large);
    if (file.open(QIODevice::WriteOnly))
        file.resize(65 * 1024 * 1024); // sparse: no disk is spent
}

QStringList UnreadablePaths::all() const
{
    // The device path lies outside the folder and lacks the settings extension.
    return {folder, fifo, large, QStringLiteral("/dev/zero")};
}
