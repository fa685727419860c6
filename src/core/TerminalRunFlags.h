#pragma once

#include <QString>

// The terminal's document and the modes a run is in.
struct TerminalRunFlags
{
    QString Document; // the settings file; empty when the terminal has none
    bool ExpertMode = false;
    bool ScriptIsRunning = false;
    bool RefreshDisplay = false;
};
