#pragma once

#include <QPointer>

class TerminalCore;

// Marks one automation call as scripted, so that the window and the application ask nothing:
// sets the application's ScriptIsRunning and, with a terminal, the terminal's, for the marker's
// life. Each flag goes back to what the marker found, so a nested call cannot clear the flag of
// the call around it, and a transfer's flag set outside any marker stays until the transfer ends.
class ScriptNotifier
{
public:
    explicit ScriptNotifier(TerminalCore *terminal = nullptr);
    ~ScriptNotifier();
    ScriptNotifier(const ScriptNotifier &) = delete;
    ScriptNotifier &operator=(const ScriptNotifier &) = delete;

private:
    QPointer<TerminalCore> mTerminal;
    bool mAppWasRunning = false;
    bool mTerminalWasRunning = false;
};
