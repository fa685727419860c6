/*
 * Gives value dialogs access to a terminal's names, reading and writing the terminal's own data
 * directly. Everything goes through terminal(), which trusts the raw mTerminal pointer only while
 * the QPointer to its window is set. After the window is destroyed, or when no terminal was given,
 * getters return an empty string and setters do nothing, so a dialog that outlives its terminal
 * needs no check of its own.
 */
#include "options/TerminalDialogOwner.h"

#include "core/TerminalCore.h"
#include "terminal/DialogMemory.h"
#include "terminal/TerminalOptionsHost.h"

#include <QWidget>

TerminalDialogOwner::TerminalDialogOwner(TerminalOptionsHost *terminal)
    : mWindow(terminal ? terminal->optionsWindow() : nullptr)
    , mTerminal(terminal)
{}

QWidget *TerminalDialogOwner::ownerWindow() const
{
    return mWindow;
}

QString TerminalDialogOwner::terminalTitle() const
{
    return terminal() ? mTerminal->WindowTitle() : QString();
}

QString TerminalDialogOwner::TCPconfigStr() const
{
    return terminal() ? mTerminal->terminalCore().settings().connection.PortName : QString();
}

void TerminalDialogOwner::setTCPconfigStr(const QString &text)
{
    if (terminal())
        mTerminal->terminalCore().settings().connection.PortName = text;
}

QString TerminalDialogOwner::CustomPortName() const
{
    return terminal() ? mTerminal->terminalCore().link().CustomPortName : QString();
}

void TerminalDialogOwner::setCustomPortName(const QString &path)
{
    if (terminal())
        mTerminal->terminalCore().link().CustomPortName = path;
}

QString TerminalDialogOwner::CustomCaptureName() const
{
    return terminal() ? mTerminal->terminalDialogMemory().CustomCaptureName() : QString();
}

void TerminalDialogOwner::setCustomCaptureName(const QString &name)
{
    if (terminal())
        mTerminal->terminalDialogMemory().setCustomCaptureName(name);
}
