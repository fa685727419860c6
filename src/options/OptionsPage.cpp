/*
 * Copies Boolean settings to check boxes and back, driven by a table of control names and setting
 * ids.
 */
#include "options/OptionsPage.h"

#include "core/SettingsAccess.h"
#include "options/WinConnOptions.h"

#include <QCheckBox>

void OptionsPage::fillSwitches(SettingsAccess &settings, std::span<const Switch> switches)
{
    // Each name must be that of a registered check box, as the pointer is used at once.
    for (const Switch &s : switches)
        d.control<QCheckBox>(QString::fromLatin1(s.control))->setChecked(settings.flag(s.setting));
}

void OptionsPage::applySwitches(SettingsAccess &settings, std::span<const Switch> switches)
{
    for (const Switch &s : switches)
        settings.setSettingValue(s.setting,
                                 d.control<QCheckBox>(QString::fromLatin1(s.control))->isChecked());
}
