#pragma once

#include <QByteArray>
#include <QString>

// Whole files as bytes, for tests that compare what a transfer wrote.
namespace FileBytes {

// Writes data to path (replacing it) and returns path; an empty path when it failed.
QString write(const QString &path, const QByteArray &data);
// The file's bytes, or "<missing>" when it cannot be read.
QByteArray read(const QString &path);
// size bytes of a repeatable pseudo-random sequence.
QByteArray random(int size, quint32 seed);

} // namespace FileBytes
