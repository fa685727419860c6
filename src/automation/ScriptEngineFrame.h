#pragma once

// The automation call frame shared by the files of ScriptEngine.
#include "automation/ScriptEngine.h"
#include "automation/ScriptNotifier.h"
#include "core/TerminalCore.h"
#include "core/TerminalFrontEnd.h"

// Looks the terminal up; no terminal gives the neutral result and changes nothing. Otherwise
// the call is marked as scripted until the operation returns, also by an exception.
template<typename R, typename F>
R ScriptEngine::perWindow(qint64 id, R missing, F &&operation)
{
    TerminalCore *found = terminal(id);
    if (!found)
        return missing;
    ScriptNotifier mark(found);
    return operation(*found);
}

template<typename F>
void ScriptEngine::perWindow(qint64 id, F &&operation)
{
    TerminalCore *found = terminal(id);
    if (!found)
        return;
    ScriptNotifier mark(found);
    operation(*found);
}
