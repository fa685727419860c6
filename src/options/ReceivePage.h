#pragma once

#include "options/OptionsPage.h"

#include <QString>

// The "Receive" page: loop-back, serial error tolerance, the receive buffer's size, direct display
// and the time stamps of displayed data with their two ways of waiting, which exclude each other.
class ReceivePage : public OptionsPage
{
public:
    using OptionsPage::OptionsPage;

    void build(OptionsForm &form) override;
    void fill(TerminalOptionsHost &terminal) override;
    void apply(TerminalOptionsHost &terminal) override;

    void chkRXDataTimeStampWaitForEOL_Action();
    void chkRXDataTimeStampWaitForTerminationString_Action();

    // The receive buffer's size read from its field: at least 1 and at most the field's
    // maximum, with the warning for a value that had to be corrected.
    static qint64 bufferSize(const QString &text, double maximum);

private:
    void buildTimeStamps(OptionsForm &form, QWidget *group);
    void connectHandlers();
};
