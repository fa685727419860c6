#include "automation/ScriptNotifier.h"

#include "app/App.h"
#include "terminal/window/winTerm.h"

ScriptNotifier::ScriptNotifier(winTerm *window)
    : mWinTerm(window)
{
    if (App *app = App::instance()) {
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
    if (App *app = App::instance())
        app->ScriptIsRunning = mAppWasRunning;
    if (mWinTerm)
        mWinTerm->ScriptIsRunning = mWindowWasRunning;
}
