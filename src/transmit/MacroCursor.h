#pragma once

#include "MacroProgram.h"

// Walks a macro program for the macro thread: the steps in order, pass after pass, until the
// repeat count is reached (never, for a count of 0). The thread checks its abort flag before
// each step and yields after every step and at every pass end. Steps:
//   Send       the window's Send(bytes) with echo allowed, started now, no progress window and
//              no automatic macros; then yield until the data thread is idle (abort not checked)
//   Wait       yield until microseconds() have passed or the macro is aborted
//   SetRTS/DTR the line on or off
//   SetBreak, ClearBreak, TimedBreak   hold, end, or send a break of `seconds` (the connection
//              makes it at least its minimum length)
class MacroCursor
{
public:
    enum class Event { Step, PassEnd, Finished };

    explicit MacroCursor(MacroProgram program);

    Event advance();
    // The step that the last advance() returned Step for.
    const MacroStep &step() const { return mProgram.steps.at(mIndex - 1); }
    int passes() const { return mPasses; }

private:
    MacroProgram mProgram;
    qsizetype mIndex = 0;
    int mPasses = 0;
};
