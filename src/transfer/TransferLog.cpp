#include "transfer/TransferLog.h"

#include "transfer/TransferStatusText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TransferLog {

namespace {

// The documented name, or with a number before ".txt" when a file of that name exists: a shared
// folder never hands us a file (or a link) someone else put there.
bool createNew(QFile &file, const QString &folder, const QString &name)
{
    const QString stem = name.chopped(4);
    for (int n = 1; n <= 100; ++n) {
        file.setFileName(
            QDir(folder).filePath(n == 1 ? name : QStringLiteral("%1 (%2).txt").arg(stem).arg(n)));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return true;
        if (!QFileInfo(file.fileName()).exists() && !QFileInfo(file.fileName()).isSymLink())
            return false;
    }
    return false;
}

} // namespace

QString write(const QStringList &lines, int mode, const QDateTime &now, const QString &folder)
{
    const QString where = folder.isEmpty() ? QDir::tempPath() : folder;
    QFile file;
    if (!QFileInfo(where).isDir() ||
        !createNew(file, where, TransferStatusText::logFileName(mode, now)))
        return QString();
    const QByteArray text = lines.join(QLatin1Char('\n')).toUtf8();
    if (file.write(text) != text.size() || !file.flush()) {
        file.remove();
        return QString();
    }
    file.close();
    return file.fileName();
}

} // namespace TransferLog
