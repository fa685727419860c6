#pragma once

#include "options/OptionsPage.h"

// The "Data Handling" page: how received control characters, escape sequences and TABs reach the
// plain view, and its text encoding. Every change here, and every key typed into its two number
// fields, marks the display for a refresh on OK.
class DataHandlingPage : public OptionsPage
{
public:
    using OptionsPage::OptionsPage;

    void build(OptionsForm &form) override;
    void fill(TerminalOptionsHost &terminal) override;
    void apply(TerminalOptionsHost &terminal) override;

    void GetEncodings();

private:
    void buildTabRows(OptionsForm &form, QWidget *group);
    void buildDisplayRows(OptionsForm &form, QWidget *group);
    void buildCharacterRows(OptionsForm &form, QWidget *group);
    void connectHandlers();
};
