#pragma once

#include <QByteArray>

// A fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGABRT) appends a short report with the raw call
// stack to the crash report file, using only what a signal handler may use, and then lets the
// signal take its default action.
namespace FatalSignals {

// file: the crash report's path; facts: lines written after the date and the signal's name.
void install(const QByteArray &file, const QByteArray &facts);

} // namespace FatalSignals
