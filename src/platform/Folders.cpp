#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace Platform {

QString configHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty())
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

QString applicationDataFolder()
{
    const QString path = configHome() + QStringLiteral("/Brenvale");
    QDir dir(path);
    if (!dir.exists() && QDir().mkpath(path))
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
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
