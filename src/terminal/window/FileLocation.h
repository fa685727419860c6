#pragma once

#include <QString>

// The folders the window shows the user in the desktop's file browser. Both return at once; a
// folder that nothing could open is reported later with a warning.
namespace FileLocation {

// Opens a folder ("Open File Location..." after the default settings are saved).
void open(const QString &folder);
// Shows a file in the file manager, or opens its folder (File > Show File Location); nothing for
// no file.
void show(const QString &file);

} // namespace FileLocation
