/*
 * Keeps up to ten texts, oldest dropped first; undo needs two, the current and the one before.
 */
#include "SendStringUndo.h"

void SendStringUndo::record(const QString &text)
{
    mEntries.append(text);
    while (mEntries.size() > MaxEntries)
        mEntries.removeFirst();
}

std::optional<QString> SendStringUndo::undo()
{
    if (mEntries.size() < 2)
        return std::nullopt;
    mEntries.removeLast();
    return mEntries.takeLast();
}
