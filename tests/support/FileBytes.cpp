/*
 * Writes and reads whole files through QFile and takes random data from the shared test helper.
 */
#include "FileBytes.h"

#include "TestHelpers.h"
#include <QFile>

namespace FileBytes {

QString write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return QString();
    return path;
}

QByteArray read(const QString &path)
{
    QFile file(path);
    // An empty file gives an empty array, so it can be told from a missing one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray random(int size, quint32 seed)
{
    return randomBytes(size, seed);
}

} // namespace FileBytes
