#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class BetterToolbarButton;
class DataConnection;
class DialogMemory;
class QToolBar;
class QWidget;
class SettingsBinding;
class TerminalCore;
class WinConnOptions;

// What the connection-options dialog, its pages and the value dialogs see of the terminal window
// they were opened for: they reach it through this, never through the window's class.
class TerminalOptionsHost
{
public:
    virtual ~TerminalOptionsHost() = default;

    // The window itself: the dialogs' parent, and what tells whether it is still there.
    virtual QWidget *optionsWindow() = 0;
    virtual TerminalCore &terminalCore() = 0;
    virtual SettingsBinding &terminalSettings() = 0;
    virtual DialogMemory &terminalDialogMemory() = 0;
    virtual QString WindowTitle() const = 0;
    // The titles of all open terminal windows, this one included.
    virtual QStringList terminalTitles() const = 0;
    virtual QStringList TxMacros() const = 0;
    virtual void setContentsChanged(bool changed) = 0;
    // Where the window keeps the options dialog open for it; the dialog sets and clears it.
    virtual QPointer<WinConnOptions> &optionsDialog() = 0;

    virtual QList<BetterToolbarButton *> toolbarButtons() const = 0;
    virtual QToolBar *terminalToolBar() const = 0;
    virtual DataConnection *terminalPort() const = 0;

    // The window's own steps that the dialog runs on OK and its serial page on a rescan.
    virtual void readBaudRates() = 0;
    virtual void applyFontSettings() = 0;
    virtual void refreshStatusLabels() = 0;
    virtual void rebuildToolbar() = 0;
    virtual void pauseDisplay(bool paused) = 0;
    virtual void applyTerminalMode(int mode) = 0;
    virtual void applyPortOptions() = 0;
};
