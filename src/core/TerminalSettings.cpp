#include "core/TerminalSettings.h"

#include "core/SettingsKeyTable.h"

TerminalSettings::TerminalSettings()
{
    for (const SettingKey &key : SettingsKeyTable::keys()) {
        if (key.field)
            key.field.set(*this, key.defaultValue);
    }
}
