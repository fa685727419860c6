#pragma once

// Stand-in for the session store of the settings code: the operations the start-up, the reset
// of the preferences and the quit call, without behaviour until that code replaces it.
class SessionStore
{
public:
    bool LoadLastSession() { return false; }
    bool SaveLastSession() { return false; }
    void DeleteLastSession() {}
};
