#include "automation/ScriptNotifier.h"

#include "stores/AppState.h"
#include "terminal/window/winTerm.h"

ScriptNotifier::ScriptNotifier(winTerm *window)
    : mWinTerm(window)
{
    if (AppState *app = AppState::instance()) {
        mAppWasRunning = app->ScriptIsRunning;
        app->ScriptIsRunning = true;
    }
    if (window) {
        mWindowWasRunning = window->ScriptIsRunning;
        window->ScriptIsRunning = true;
    }
}

ScriptNotifier::~ScriptNotifier()
{
    if (AppState *app = AppState::instance())
        app->ScriptIsRunning = mAppWasRunning;
    if (mWinTerm)
        mWinTerm->ScriptIsRunning = mWindowWasRunning;
}
