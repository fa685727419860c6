#pragma once

// Stand-in for the preferences window of the preferences-window code: shown modally by the
// first-run question. Until that code replaces it, it closes at once and changes nothing.
class WinPrefs
{
public:
    static WinPrefs *instance();
    void ShowModal() {}
};
