#pragma once

#include "options/OptionsPage.h"

// The "Forwarding" page: the windows this one forwards its received or sent data to, each with
// the data it takes and what it does with it, and whether closed destinations are connected.
class ForwardingPage : public OptionsPage
{
public:
    using OptionsPage::OptionsPage;

    void build(OptionsForm &form) override;
    void fill(TerminalOptionsHost &terminal) override;
    void apply(TerminalOptionsHost &terminal) override;

    bool btnAddTerm_MouseDown();
    void btnAddTerm_MenuSelected(const QString &title);

private:
    void addRow(const QString &title, const QString &sources, const QString &destinations,
                bool append);
};
