// The window's settings: applying, saving and the last-session entry. The settings model and
// file are built with the settings work; until then applying only lays the window out for the
// settings it holds, and nothing is written.
#include "terminal/winTerm.h"

void winTerm::ApplySettings(const QString &text)
{
    noteHandler(QStringLiteral("ApplySettings"), this, text.isEmpty() ? 0 : 1);
    SwitchViewerMode(ViewerMode);
    SetTerminalMode(TerminalMode);
    ApplyFontSettings();
    SetRefreshInterval(RefreshInterval());
}

void winTerm::ApplyPreferences()
{
    noteHandler(QStringLiteral("ApplyPreferences"), this);
}

bool winTerm::SaveSettings(const QString &, bool, bool)
{
    noteHandler(QStringLiteral("SaveSettings"), this);
    return false;
}

void winTerm::DoSave()
{
    SaveSettings(windowTitle(), false, false);
}

void winTerm::StoreSession()
{
    noteHandler(QStringLiteral("StoreSession"), this);
}

void winTerm::setRefreshInterval(int interval)
{
    mRefreshInterval = interval;
    SetRefreshInterval(interval);
}
