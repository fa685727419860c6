#pragma once

#include <QString>
#include <QStringList>

// Turns the frames of a call stack, as the C library prints them ("module(symbol+0x1c)
// [0x...]"), into lines a person can read: the demangled function with its argument types,
// "module+offset" for a frame of the program without a name, and nothing for the run time's
// own start-up and event-loop calls.
namespace StackCleaner {

// The readable lines of the frames, innermost call first, dropped frames left out.
QStringList CleanStack(const QStringList &frames);
// The readable line of one frame; empty when the frame is dropped.
QString CleanMangledFunction(const QString &frame);
// The argument types of a demangled function's parameter list, one entry each
// ("QString const&, int" gives "const QString &" and "int").
QStringList ParseParams(const QString &parameters);

} // namespace StackCleaner
