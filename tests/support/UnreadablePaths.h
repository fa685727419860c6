#pragma once

#include <QStringList>
#include <QTemporaryDir>

// Paths that exist but hold no settings a window could load, in a temporary folder, each
// named as a settings file: a folder, a FIFO, a file past the size limit (sparse), and
// /dev/zero.
struct UnreadablePaths
{
    UnreadablePaths();

    QStringList all() const;

    QTemporaryDir dir;
    QString folder;
    QString fifo;
    QString large;
};
