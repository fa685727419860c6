#include "transfer/TransferLog.h"

#include "platform/Folders.h"
#include "transfer/TransferStatusText.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace TransferLog {

QString write(const QStringList &lines, int mode, const QDateTime &now)
{
    const QString folder = Platform::applicationDataFolder();
    if (!QFileInfo(folder).isDir())
        return QString();
    const QString path = QDir(folder).filePath(TransferStatusText::logFileName(mode, now));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(lines.join(QLatin1Char('\n')).toUtf8());
    if (!file.commit())
        return QString();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

} // namespace TransferLog
