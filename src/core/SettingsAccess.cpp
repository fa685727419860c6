#include "core/SettingsAccess.h"

#include "settings/SettingsValue.h"

#include <QDir>
#include <QFileInfo>

SettingsAccess::~SettingsAccess() = default;

bool SettingsAccess::fontAvailable(const QString &name) const
{
    Q_UNUSED(name);
    return true;
}

bool SettingsAccess::pathExists(const QString &path) const
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

QString SettingsAccess::defaultPortName() const
{
    return QString();
}

QString SettingsAccess::defaultCapturePath() const
{
    return QDir::toNativeSeparators(QDir::currentPath());
}

uint SettingsAccess::colour(SettingId id) const
{
    return SettingsValue::colourOf(settingValue(id));
}
