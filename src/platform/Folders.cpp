/*
 * Works out the program's folders from the environment and the executable's location, and creates
 * and tightens the data folder on the way to returning its path.
 */
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Platform {

QString configHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A variable that is set but empty counts as unset; "/Brenvale" would otherwise land in the
    // root folder.
    if (!xdg.isEmpty())
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

QString applicationDataFolder()
{
    const QString path = configHome() + QStringLiteral("/Brenvale");
    makePrivateFolder(path);
    return path;
}

bool makePrivateFolder(const QString &path)
{
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Links are left out because setPermissions() would change the file they point to.
    const QFileInfoList files =
        QDir(path).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &file : files)
        QFile::setPermissions(file.filePath(), QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

QString legacyPreferencesPath()
{
    return configHome() + QStringLiteral("/Brenvale_Prefs.plist");
}

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

} // namespace Platform
