#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// A file name on Linux is bytes, not text: one that is no UTF-8 (made on another system, or
// under a Latin-1 locale) still names a file. Qt turns such bytes into U+FFFD and cannot give
// them back, so paths that come from outside (the command line, a second start, automation)
// are held in a form that keeps them: UTF-8 decodes as usual, and each byte that is no part of
// valid UTF-8 becomes one lone surrogate, U+DC80 plus the byte, which valid UTF-8 never makes.
// A name in UTF-8 is the same QString either way; only the file system calls below reach a
// file whose name holds other bytes.
namespace LocalPath {

QString fromBytes(const QByteArray &bytes);
QByteArray toBytes(const QString &path);

// Whether the path's bytes are UTF-8, so that Qt's own file classes reach its file.
bool isUtf8(const QString &path);

// The path for people to read (messages, titles): a byte of no character shows as U+FFFD.
QString shown(const QString &path);

// The path made absolute against the current folder, whose bytes are kept as well.
QString absolute(const QString &path);

// Whether the path names something in the file system (links followed).
bool exists(const QString &path);

// The folder that holds what the path names, made absolute, bytes kept.
QString folderOf(const QString &path);

// The path's "file:" address, its bytes percent-encoded: a desktop service given it reaches the
// file whatever bytes its name holds.
QUrl fileUrl(const QString &path);

} // namespace LocalPath
