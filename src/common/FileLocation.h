#pragma once

#include <QString>

#include <functional>

// The folders the window shows the user in the desktop's file browser. Both return at once; a
// folder that nothing could open goes later to `warn` as a warning's title, message and
// explanation.
namespace FileLocation {

using Warn =
    std::function<void(const QString &title, const QString &message, const QString &explanation)>;

// Opens a folder ("Open File Location..." after the default settings are saved).
void open(const QString &folder, Warn warn);
// Shows a file in the file manager, or opens its folder (File > Show File Location); nothing for
// no file.
void show(const QString &file, Warn warn);

} // namespace FileLocation
