#include "core/SettingsAccess.h"

#include "settings/SettingsValue.h"

#include <QDir>
#include <QFileInfo>

SettingsAccess::~SettingsAccess() = default;

// A font the machine lacks is kept by name (drawn with the fixed-width font); only no name at all
// is refused, so that no window ever holds an empty font name.
bool SettingsAccess::fontAvailable(const QString &name) const
{
    return !name.trimmed().isEmpty();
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
