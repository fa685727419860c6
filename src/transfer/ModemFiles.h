#pragma once

#include <QDateTime>
#include <QString>

class QFile;

// The file work of a YMODEM receive: a temporary file made only if nothing of its name exists,
// and the received file given its announced name without replacing anything.
namespace ModemFiles {

// Creates and opens file in folder under the temporary name (a number appended while the name
// is taken); false when no such file can be created.
bool createTemporary(QFile &file, const QString &folder, const QDateTime &now);
// Renames from to to unless to exists in any form (a dangling link included).
bool renameNoReplace(const QString &from, const QString &to);
bool existsAtAll(const QString &path);

} // namespace ModemFiles
