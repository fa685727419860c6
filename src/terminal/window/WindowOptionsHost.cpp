/*
 * Answers calls by forwarding them to the window or to its connection, toolbar or status bar, so
 * settings and state are read from their owners at the time of the call and no copy is kept here.
 * The dialog pointer is the one piece of state this object holds itself. The window is held by
 * reference and has to outlive it.
 */
#include "terminal/window/WindowOptionsHost.h"

#include "core/TerminalCore.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowStatusBar.h"
#include "terminal/window/WindowToolbar.h"
#include "terminal/window/winTerm.h"

#include <QPointer>

WindowOptionsHost::WindowOptionsHost(winTerm &window)
    : w(window)
{}

QWidget *WindowOptionsHost::optionsWindow()
{
    return &w;
}

TerminalCore &WindowOptionsHost::terminalCore()
{
    return w.core();
}

SettingsBinding &WindowOptionsHost::terminalSettings()
{
    return w.settings();
}

DialogMemory &WindowOptionsHost::terminalDialogMemory()
{
    return w.dialogMemory();
}

QStringList WindowOptionsHost::terminalTitles() const
{
    // Takes in every window that TerminalWindows() lists without leaving this one out, so a caller
    // comparing titles has to allow for its own.
    QStringList titles;
    for (winTerm *terminal : winTerm::TerminalWindows())
        titles << terminal->WindowTitle();
    return titles;
}

QPointer<WinConnOptions> &WindowOptionsHost::optionsDialog()
{
    // Handed out by reference so that the caller can store a dialog in it; the QPointer turns null
    // when that dialog is destroyed.
    return mDialog;
}

QList<BetterToolbarButton *> WindowOptionsHost::toolbarButtons() const
{
    return w.toolbar().toolBarButtons();
}

QToolBar *WindowOptionsHost::terminalToolBar() const
{
    return w.mWinTermToolBar();
}

DataConnection *WindowOptionsHost::terminalPort() const
{
    return w.tPort();
}

void WindowOptionsHost::readBaudRates()
{
    w.connection().GetBaudRates();
}

void WindowOptionsHost::applyFontSettings()
{
    w.ApplyFontSettings();
}

void WindowOptionsHost::refreshStatusLabels()
{
    w.statusBar().SetStatusLabels();
}

void WindowOptionsHost::rebuildToolbar()
{
    w.toolbar().InitializeToolbar();
}

void WindowOptionsHost::pauseDisplay(bool paused)
{
    w.setPauseDisplay(paused);
}

void WindowOptionsHost::applyTerminalMode(int mode)
{
    w.SetTerminalMode(mode);
}

void WindowOptionsHost::applyPortOptions()
{
    w.connection().SetPortOptions();
}

QString WindowOptionsHost::WindowTitle() const
{
    return w.WindowTitle();
}

QStringList WindowOptionsHost::TxMacros() const
{
    return w.TxMacros();
}

void WindowOptionsHost::setContentsChanged(bool changed)
{
    w.setContentsChanged(changed);
}
