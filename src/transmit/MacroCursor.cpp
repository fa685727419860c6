/*
 * Two counters track the position: two steps with a repeat count of 1 give Step, Step, PassEnd,
 * then Finished on every further call.
 */
#include "MacroCursor.h"

#include <utility>

MacroCursor::MacroCursor(MacroProgram program)
    : mProgram(std::move(program))
{}

MacroCursor::Event MacroCursor::advance()
{
    if (!mProgram.runsUntilAborted() && mPasses >= mProgram.repeatCount)
        return Event::Finished;
    if (mIndex < mProgram.steps.size()) {
        // Moved on before returning, which is why step() reads the entry at mIndex - 1.
        ++mIndex;
        return Event::Step;
    }
    mIndex = 0;
    ++mPasses;
    return Event::PassEnd;
}
