#pragma once

#include "options/OptionsPage.h"

class QComboBox;

// The "Macros" page: the window's transmit macros by label, the macro manager, and the macros
// run on open and put before and after all sent data, chosen by their labels.
class MacrosPage : public OptionsPage
{
public:
    using OptionsPage::OptionsPage;

    void build(OptionsForm &form) override;
    void fill(TerminalOptionsHost &terminal) override;
    void apply(TerminalOptionsHost &terminal) override;

    // Rebuilds the list and the three pop-ups from the window's macros and stored choices.
    void UpdateMacrosList();
    void btnManageMacros_Action();

private:
    void fillChoice(QComboBox *popup, const QStringList &labels, const QString &stored);
};
