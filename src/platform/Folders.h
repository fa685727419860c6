#pragma once

#include <QString>

namespace Platform {

// The user's configuration root: $XDG_CONFIG_HOME, else ~/.config.
QString configHome();

// The program's own folder in the user's application data ($XDG_CONFIG_HOME/Brenvale),
// created with mode 0700 when missing. Returns the path even when it cannot be created.
QString applicationDataFolder();

// Where an older installation kept its preferences file, for the one-time copy.
QString legacyPreferencesPath();

// The folder that holds the program's executable.
QString programFolder();

} // namespace Platform
