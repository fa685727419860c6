/*
 * Raises the scripting flags on construction and puts the saved values back on destruction, so
 * nested markers must end in reverse order.
 */
#include "automation/ScriptNotifier.h"

#include "core/TerminalCore.h"
#include "stores/AppState.h"

ScriptNotifier::ScriptNotifier(TerminalCore *terminal)
    : mTerminal(terminal)
{
    if (AppState *app = AppState::instance()) {
        mAppWasRunning = app->ScriptIsRunning;
        app->ScriptIsRunning = true;
    }
    if (terminal) {
        mTerminalWasRunning = terminal->flags().ScriptIsRunning;
        terminal->flags().ScriptIsRunning = true;
    }
}

ScriptNotifier::~ScriptNotifier()
{
    if (AppState *app = AppState::instance())
        app->ScriptIsRunning = mAppWasRunning;
    // The QPointer turns null if the terminal is destroyed during the call.
    if (mTerminal)
        mTerminal->flags().ScriptIsRunning = mTerminalWasRunning;
}
