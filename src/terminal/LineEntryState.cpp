/*
 * Tracks the history position and shields the typed line from edits to a shown history line.
 */
#include "terminal/LineEntryState.h"

void LineEntryState::follow(int index, const QString &currentLine)
{
    mIndex = index;
    mCurrentLine = currentLine;
}

void LineEntryState::typed(const QString &text)
{
    if (mIndex == -1)
        mCurrentLine = text;
}
