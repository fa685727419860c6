/*
 * Gives a new settings value the defaults held by the key table.
 */
#include "core/TerminalSettings.h"

#include "core/SettingsKeyTable.h"

TerminalSettings::TerminalSettings()
{
    SettingsKeyTable::program().setDefaults(*this);
}
