/*
 * Gives the options dialog its access to a terminal window through one interface. Calls pass
 * straight to the window or its helpers, with no state kept here. Core, settings, dialog memory
 * and the dialog pointer are handed out by reference, so what the dialog changes is changed in the
 * window itself.
 */
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowStatusBar.h"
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
    // Closing windows are missing from the list; this window is normally in it.
    for (winTerm *terminal : TerminalWindows())
        titles << terminal->WindowTitle();
    return titles;
}

QPointer<WinConnOptions> &winTerm::optionsDialog()
{
    // DoOptions() tests this pointer; a QPointer turns null by itself when the dialog is
    // destroyed.
    return mWinConnOptions;
}

QList<BetterToolbarButton *> winTerm::toolbarButtons() const
{
    return mToolBarButtons;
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
    connection().GetBaudRates();
}

void winTerm::applyFontSettings()
{
    ApplyFontSettings();
}

void winTerm::refreshStatusLabels()
{
    statusBar().SetStatusLabels();
}

void winTerm::rebuildToolbar()
{
    InitializeToolbar();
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
    connection().SetPortOptions();
}
