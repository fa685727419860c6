#pragma once

#include "core/SettingsKeyTable.h"

#include <span>

class OptionsForm;
class SettingsAccess;
class QWidget;
class WinConnOptions;
class TerminalOptionsHost;

// One page of the connection-options dialog: it builds its controls, fills them from the
// terminal window and writes them back on OK. Its handlers act on the dialog's controls only.
class OptionsPage
{
public:
    explicit OptionsPage(WinConnOptions &dialog)
        : d(dialog)
    {}
    virtual ~OptionsPage() = default;
    OptionsPage(const OptionsPage &) = delete;
    OptionsPage &operator=(const OptionsPage &) = delete;

    virtual void build(OptionsForm &form) = 0;
    virtual void fill(TerminalOptionsHost &terminal) = 0;
    virtual void apply(TerminalOptionsHost &terminal) = 0;

    // A check box and the Boolean setting it shows.
    struct Switch
    {
        const char *control;
        SettingId setting;
    };

protected:
    void fillSwitches(SettingsAccess &settings, std::span<const Switch> switches);
    void applySwitches(SettingsAccess &settings, std::span<const Switch> switches);

    WinConnOptions &d;
};
