#include "terminal/window/WindowToolbar.h"
#include "terminal/window/winTerm.h"

#include "core/TerminalCore.h"

// The window's side of TerminalOptionsHost: each entry forwards to the window's own member.

QWidget *winTerm::optionsWindow()
{
    return this;
}

TerminalCore &winTerm::terminalCore()
{
    return core();
}

SettingsBinding &winTerm::terminalSettings()
{
    return settings();
}

DialogMemory &winTerm::terminalDialogMemory()
{
    return dialogMemory();
}

QStringList winTerm::terminalTitles() const
{
    QStringList titles;
    for (winTerm *terminal : TerminalWindows())
        titles << terminal->WindowTitle();
    return titles;
}

QPointer<WinConnOptions> &winTerm::optionsDialog()
{
    return mWinConnOptions;
}

QList<BetterToolbarButton *> winTerm::toolbarButtons() const
{
    return toolbar().toolBarButtons();
}

QToolBar *winTerm::terminalToolBar() const
{
    return mWinTermToolBar();
}

DataConnection *winTerm::terminalPort() const
{
    return tPort();
}

void winTerm::readBaudRates()
{
    GetBaudRates();
}

void winTerm::applyFontSettings()
{
    ApplyFontSettings();
}

void winTerm::refreshStatusLabels()
{
    SetStatusLabels();
}

void winTerm::rebuildToolbar()
{
    toolbar().InitializeToolbar();
}

void winTerm::pauseDisplay(bool paused)
{
    setPauseDisplay(paused);
}

void winTerm::applyTerminalMode(int mode)
{
    SetTerminalMode(mode);
}

void winTerm::applyPortOptions()
{
    SetPortOptions();
}
