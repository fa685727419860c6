#pragma once

#include "MacroProgram.h"

// Walks a macro program for the macro thread: the steps in order, pass after pass, until the
// repeat count is reached (never, for a count of 0). The thread checks its abort flag before
// each step and yields after every step and at every pass end.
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
