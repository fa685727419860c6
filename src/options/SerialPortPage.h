#pragma once

#include "options/OptionsPage.h"

class QAction;

// The "Serial Port" page: port, baud rate, data bits, parity, stop bits, flow control, the line
// states at open and the software flow options; the port picker with its TCP and custom-path
// dialogs, the re-scan button and the port-information button.
class SerialPortPage : public OptionsPage
{
public:
    using OptionsPage::OptionsPage;

    void build(OptionsForm &form) override;
    void fill(TerminalOptionsHost &terminal) override;
    void apply(TerminalOptionsHost &terminal) override;

    void GetSerialPorts();
    void GetBaudRates();
    void UpdatePortBevelButton();
    void AdjustPopMenuTextSize();

    void PopPort_Change();
    void PopBaudrate_Change();
    void lineSetting_Change();
    void chkFlowControl_Action(int index);
    void btnRescan_Action();
    void BevelPortInfo_MenuSelected(QAction *item);

private:
    void buildLineSettings(OptionsForm &form, QWidget *group);
    void buildFlowAndStates(OptionsForm &form, QWidget *group);
    void connectHandlers();
    void askForTcpEndpoint();
    void askForCustomPort();
    void afterPortDialog(bool tcp);
    void portChosen();
    void afterCustomRate();
    void selectRate(int rate);
    void setRescanEnabled(bool enabled);
};
