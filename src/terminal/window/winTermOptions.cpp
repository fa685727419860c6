// The terminal window's openers of its connection-options dialog.
#include "core/TerminalCore.h"
#include "terminal/window/winTerm.h"

#include "stores/AppState.h"
#include "terminal/window/WindowDialogs.h"
#include "terminal/window/WindowOptionsHost.h"

void winTerm::DoOptions(bool modal)
{
    // Read first, while the keys held for the command are still down.
    const Qt::KeyboardModifiers keys = AppState::keyboardModifiers();
    noteHandler(QStringLiteral("DoOptions"), this, modal ? 1 : 0);
    WindowDialogs *dialogs = WindowDialogs::installed();
    // One dialog per window: an open one is raised, and ExpertMode keeps its value.
    if (!optionsHost().optionsDialog().isNull()) {
        if (dialogs)
            dialogs->raiseOptions(*this);
        return;
    }
    // Set before the dialog opens, so it is in place when openOptions() runs.
    core().flags().ExpertMode = keys.testFlag(Qt::AltModifier) || keys.testFlag(Qt::MetaModifier);
    if (dialogs)
        dialogs->openOptions(*this, modal);
}

void winTerm::showOptionsPage(const QString &pageName)
{
    if (WindowDialogs *dialogs = WindowDialogs::installed())
        dialogs->showOptionsPage(*this, pageName);
}
