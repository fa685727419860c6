/*
 * Hands out small integer identifiers for windows and finds either one from the other by a linear
 * search. Two lists run in parallel, a window and its identifier at the same index, so each append
 * and removal has to touch both.
 */
#include "automation/TerminalStore.h"

namespace {
constexpr int highestID = 255;
}

int TerminalStore::AddWindow(QWidget *window)
{
    if (mWinTerm.size() > highestID)
        return -1;
    const int highest = MaxID();
    // Counts on past the highest identifier in use; once 255 is taken, the lowest gap serves
    // instead: with 0, 2 and 255 in use the next window gets 1.
    const int id = highest < highestID ? highest + 1 : MinID();
    if (id < 0)
        return -1;
    mWinTerm.append(window);
    mID.append(id);
    return id;
}

void TerminalStore::RemoveWindow(QWidget *window)
{
    const qsizetype index = mWinTerm.indexOf(window);
    if (index < 0)
        return;
    mWinTerm.removeAt(index);
    mID.removeAt(index);
}

int TerminalStore::LookupID(const QWidget *window) const
{
    if (!window)
        return -1;
    const qsizetype index = mWinTerm.indexOf(window);
    return index < 0 ? -1 : mID.at(index);
}

QWidget *TerminalStore::LookupWindow(int id) const
{
    const qsizetype index = mID.indexOf(id);
    return index < 0 ? nullptr : mWinTerm.at(index);
}

int TerminalStore::ID(int index) const
{
    if (index < 0 || index >= mID.size())
        return -1;
    return mID.at(index);
}

int TerminalStore::MaxID() const
{
    int highest = -1;
    for (int id : mID)
        highest = qMax(highest, id);
    return highest;
}

int TerminalStore::MinID() const
{
    for (int candidate = 0; candidate <= highestID; ++candidate) {
        if (!mID.contains(candidate))
            return candidate;
    }
    return -1;
}
