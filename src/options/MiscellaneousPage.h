#pragma once

#include "options/OptionsPage.h"

// The "Miscellaneous" page: connecting and disconnecting on their own, reconnecting, how
// connection errors are told, the refresh interval, keep-on-top, closing, and the status bar.
// Its OK restarts the connection timer, rebuilds the status bar and marks the window changed.
class MiscellaneousPage : public OptionsPage
{
public:
    using OptionsPage::OptionsPage;

    void build(OptionsForm &form) override;
    void fill(TerminalOptionsHost &terminal) override;
    void apply(TerminalOptionsHost &terminal) override;

private:
    void buildMisc(OptionsForm &form, QWidget *group);
    void buildStatusBar(OptionsForm &form, QWidget *canvas);
};
