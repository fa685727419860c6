#pragma once

#include "options/OptionsPage.h"

// The "File Capture" page: the capture format, time stamps, the termination string, labels,
// keeping the file open and the automatic capture with its folder and file name.
class FileCapturePage : public OptionsPage
{
public:
    using OptionsPage::OptionsPage;

    void build(OptionsForm &form) override;
    void fill(TerminalOptionsHost &terminal) override;
    void apply(TerminalOptionsHost &terminal) override;

    // The "..." button: a folder chooser that starts in the shown folder when it exists.
    void btnCapturePath_Action();

private:
    void buildFormat(OptionsForm &form, QWidget *group);
    void buildAutostart(OptionsForm &form, QWidget *group);
};

// The "Advanced" page, listed in expert mode only: the capture start and stop triggers. It is
// filled and written back whether it is listed or not, so the triggers come back unchanged.
class AdvancedPage : public OptionsPage
{
public:
    using OptionsPage::OptionsPage;

    void build(OptionsForm &form) override;
    void fill(TerminalOptionsHost &terminal) override;
    void apply(TerminalOptionsHost &terminal) override;
};
