// Reading settings files as text: one file onto a given text, and the default settings file.
#include "app/App.h"

#include "platform/Folders.h"
#include "platform/LocalPath.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QFileInfo>

bool App::ReadSettings(const QString &path, QString &text)
{
    const SettingsFile::Result read = SettingsFile::read(path);
    if (read.ok()) {
        text = (text + QLatin1Char('\n') + read.text).trimmed();
        return true;
    }
    if (ScriptIsRunning)
        return false;
    const bool opening = read.status == SettingsFile::Status::NotFound ||
                         read.status == SettingsFile::Status::OpenFailed;
    QString explanation =
        QDir::toNativeSeparators(LocalPath::shown(LocalPath::absolute(path))) +
        (opening ? QStringLiteral(" could not be opened.") : QStringLiteral(" could not be read."));
    if (read.errorNumber != 0)
        explanation += QStringLiteral("\nError: ") + QString::number(read.errorNumber);
    ErrorMessage(QStringLiteral("Brenvale - Warning"),
                 QStringLiteral("Error reading settings file."), explanation, nullptr, false, 3);
    return false;
}

QString App::ReadDefaultSettings()
{
    // Without a preferences store yet, its folder is the application data folder all the same.
    const QString preferences = Pref ? Pref->Dir() : Platform::applicationDataFolder();
    for (const QString &path :
         SettingsFile::defaultSettingsCandidates(Platform::programFolder(), preferences)) {
        if (!QFileInfo::exists(path))
            continue;
        // A found file that cannot be read gives empty text; the next candidate is not tried.
        QString text;
        ReadSettings(path, text);
        return text;
    }
    return QString();
}
