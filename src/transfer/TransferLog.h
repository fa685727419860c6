#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The log of a failed transfer, written on the user's request into the preferences folder (the
// user's own, mode 0700) as a file only its owner can read.
namespace TransferLog {

// The lines joined by line feeds; returns the file's path, or empty text when it failed.
QString write(const QStringList &lines, int mode, const QDateTime &now);

} // namespace TransferLog
