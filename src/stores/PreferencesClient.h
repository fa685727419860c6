#pragma once

// A window that follows the application's preferences (a terminal window): the preferences
// window asks every open one to apply them after OK.
class PreferencesClient
{
public:
    virtual ~PreferencesClient() = default;
    virtual void ApplyPreferences() = 0;
};
