#pragma once

#include <exception>

class QObject;

// The program's last line of defence. An exception that no code handles brings every terminal
// window to rest, is appended as a report to "crash_report.txt" in the preferences folder, is
// shown in the error window, and ends the program with status 70. A fatal signal leaves a short
// report with the raw stack in the same file before the system's default action.
namespace CrashHandler {

constexpr int crashExitStatus = 70;

// Installs the terminate handler, the fatal-signal handlers and the cooperative threads'
// exception handler; once, at start.
void install();
// Handles the exception being caught now (called inside a catch block).
void Event_UnhandledException();
// Handles an exception that was caught and kept.
void Event_UnhandledException(std::exception_ptr exception);
// BRENVALE_TEST_CRASH=<seconds>: an unhandled exception inside an event handler that many
// seconds from now.
void startTestCrashTimer(QObject *context);

} // namespace CrashHandler
