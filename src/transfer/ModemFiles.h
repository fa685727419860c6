#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class QFile;

// The file work of a transfer: what a file being sent is, from the open file; for a YMODEM
// receive, a temporary file made only if nothing of its name exists, and the received file given
// its announced name without replacing anything.
namespace ModemFiles {

struct OpenFileFacts
{
    qint64 size = 0;
    qint64 modified = 0; // seconds since the epoch
};
// Length and modification time of an open file, from the file itself: its path may name another
// file by now (replaced while the transfer waited for its receiver). Nothing when unknown.
std::optional<OpenFileFacts> describeOpen(const QFile &file);

// Creates and opens file in folder under the temporary name (a number appended while the name
// is taken); false when no such file can be created.
bool createTemporary(QFile &file, const QString &folder, const QDateTime &now);
// Renames from to to unless to exists in any form (a dangling link included).
bool renameNoReplace(const QString &from, const QString &to);
bool existsAtAll(const QString &path);

} // namespace ModemFiles
