#pragma once

#include <QString>

#include <functional>

// The folders and files the user asks to see in the desktop's file browser. Both return at once;
// what stops the user seeing it (a file that is not there, a folder that nothing opened) goes to
// `warn` as a warning's title, message and explanation, at once or later.
namespace FileLocation {

using Warn =
    std::function<void(const QString &title, const QString &message, const QString &explanation)>;

// Opens a folder ("Open File Location..." after the default settings are saved).
void open(const QString &folder, Warn warn);
// Shows a file in the file manager, or opens its folder (File > Show File Location); nothing for
// no file. The file's name is taken as its bytes (LocalPath), UTF-8 or not.
void show(const QString &file, Warn warn);

} // namespace FileLocation
