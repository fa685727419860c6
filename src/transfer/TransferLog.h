#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The log of a failed transfer, written on the user's request into the system's temporary
// folder as a new file only its owner can read.
namespace TransferLog {

// The lines joined by line feeds; returns the file's path, or empty text when it failed. folder
// empty: the temporary folder.
QString write(const QStringList &lines, int mode, const QDateTime &now,
              const QString &folder = QString());

} // namespace TransferLog
