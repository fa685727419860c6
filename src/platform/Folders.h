#pragma once

#include <QString>

namespace Platform {

// The user's configuration root: $XDG_CONFIG_HOME, else ~/.config.
QString configHome();

// The program's own folder in the user's application data ($XDG_CONFIG_HOME/Brenvale),
// made private (makePrivateFolder). Returns the path even when it cannot be created.
QString applicationDataFolder();

// Creates the folder when missing and keeps it private: the folder 0700 and every file directly
// in it 0600, also when an older version or the user left them open to others. False when the
// folder cannot be had.
bool makePrivateFolder(const QString &path);

// Where an older installation kept its preferences file, for the one-time copy.
QString legacyPreferencesPath();

// The folder that holds the program's executable.
QString programFolder();

} // namespace Platform
