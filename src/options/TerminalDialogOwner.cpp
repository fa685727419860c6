#include "options/TerminalDialogOwner.h"

#include "core/TerminalCore.h"
#include "terminal/window/winTerm.h"

TerminalDialogOwner::TerminalDialogOwner(winTerm *terminal)
    : mTerminal(terminal)
{}

QWidget *TerminalDialogOwner::ownerWindow() const
{
    return mTerminal;
}

QString TerminalDialogOwner::terminalTitle() const
{
    return mTerminal ? mTerminal->WindowTitle() : QString();
}

QString TerminalDialogOwner::TCPconfigStr() const
{
    return mTerminal ? mTerminal->core().settings().connection.PortName : QString();
}

void TerminalDialogOwner::setTCPconfigStr(const QString &text)
{
    if (mTerminal)
        mTerminal->core().settings().connection.PortName = text;
}

QString TerminalDialogOwner::CustomPortName() const
{
    return mTerminal ? mTerminal->core().link().CustomPortName : QString();
}

void TerminalDialogOwner::setCustomPortName(const QString &path)
{
    if (mTerminal)
        mTerminal->core().link().CustomPortName = path;
}

QString TerminalDialogOwner::CustomCaptureName() const
{
    return mTerminal ? mTerminal->dialogMemory().CustomCaptureName() : QString();
}

void TerminalDialogOwner::setCustomCaptureName(const QString &name)
{
    if (mTerminal)
        mTerminal->dialogMemory().setCustomCaptureName(name);
}
