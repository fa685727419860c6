#pragma once

#include <QByteArray>
#include <QString>

// Files that tests set up and read back.
namespace TestFiles {
// A checked-in file of the source tree, by its path relative to the tree's top.
QString sourcePath(const QString &relative);
// Writes the bytes as the whole file, making its folders; fails the test when it cannot.
void write(const QString &path, const QByteArray &bytes);
// The whole file as UTF-8 text; empty when it cannot be read.
QString read(const QString &path);
// Preferences in <config>/Brenvale that restore the last session and skip the port scan;
// returns that folder.
QString restoringPreferences(const QString &config);
} // namespace TestFiles
