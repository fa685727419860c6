#pragma once

#include "terminal/TerminalOptionsHost.h"

class winTerm;

// What the options dialog, its pages and the value dialogs reach of one terminal window; it also
// keeps the options dialog open for the window.
class WindowOptionsHost : public TerminalOptionsHost
{
public:
    explicit WindowOptionsHost(winTerm &window);

    QWidget *optionsWindow() override;
    TerminalCore &terminalCore() override;
    SettingsBinding &terminalSettings() override;
    DialogMemory &terminalDialogMemory() override;
    QString WindowTitle() const override;
    QStringList terminalTitles() const override;
    QStringList TxMacros() const override;
    void setContentsChanged(bool changed) override;
    QPointer<WinConnOptions> &optionsDialog() override;
    QList<BetterToolbarButton *> toolbarButtons() const override;
    QToolBar *terminalToolBar() const override;
    DataConnection *terminalPort() const override;
    void readBaudRates() override;
    void applyFontSettings() override;
    void refreshStatusLabels() override;
    void rebuildToolbar() override;
    void pauseDisplay(bool paused) override;
    void applyTerminalMode(int mode) override;
    void applyPortOptions() override;

private:
    winTerm &w;
    QPointer<WinConnOptions> mDialog; // the options dialog open for the window
};
