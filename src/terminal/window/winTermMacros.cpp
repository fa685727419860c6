// The window's macro list: its entries in the terminal's settings, the macro manager and the run
// of one entry by its label.
#include "terminal/window/winTerm.h"

#include "core/TerminalCore.h"
#include "terminal/window/WindowDialogs.h"
#include "transmit/MacroModule.h"

QStringList winTerm::TxMacros() const
{
    return core().settings().macros.TxMacros;
}

void winTerm::setTxMacros(const QStringList &entries)
{
    core().settings().macros.TxMacros = entries;
}

void winTerm::ShowMacroManager()
{
    if (WindowDialogs *dialogs = WindowDialogs::installed())
        dialogs->showMacroManager(*this);
}

void winTerm::DoTxMacroFromStr(const QString &entry)
{
    DoTxMacro(MacroModule::GetMacro(entry), MacroModule::GetMacroLabel(entry));
}
