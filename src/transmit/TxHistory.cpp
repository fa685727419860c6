/*
 * Keeps sent lines newest first and walks through them with an index. Up moves towards older
 * lines, down back to -1, where displayText shows the text remembered by textChanged.
 */
#include "TxHistory.h"

#include "TxText.h"

bool TxHistory::AddToHistory(const QString &line)
{
    if (line.isEmpty())
        return false;
    // Reset before the duplicate test, so a repeated line also ends the walk.
    mIndex = -1;
    // Only the newest line is compared: a line equal to an older entry is recorded again.
    if (!mLines.isEmpty() && TxText::textEqualsIgnoreAsciiCase(mLines.first(), line))
        return false;
    mLines.prepend(line);
    trim();
    return true;
}

void TxHistory::ResetTXHistory()
{
    mLines.clear();
    mIndex = -1;
}

void TxHistory::setLines(const QStringList &lines)
{
    mLines = lines;
    mIndex = -1;
    trim();
}

bool TxHistory::up()
{
    // An empty history gives -1 >= -1, so nothing moves.
    if (mIndex >= mLines.size() - 1)
        return false;
    ++mIndex;
    return true;
}

bool TxHistory::down()
{
    if (mIndex < 0)
        return false;
    --mIndex;
    return true;
}

bool TxHistory::select(int index)
{
    if (index < 0 || index >= mLines.size())
        return false;
    mIndex = index;
    return true;
}

QList<TxHistory::MenuItem> TxHistory::menuItems() const
{
    QList<MenuItem> items;
    for (int i = int(mLines.size()) - 1; i >= 0; --i)
        items.append({mLines.at(i), i});
    return items;
}

void TxHistory::textChanged(const QString &text)
{
    if (mIndex == -1)
        mCurrentLine = text;
}

QString TxHistory::displayText() const
{
    return mIndex >= 0 ? mLines.at(mIndex) : mCurrentLine;
}

void TxHistory::trim()
{
    // With 33 lines, 32 > 31 drops the oldest; 32 lines stay.
    while (mLines.size() - 1 > MaxTXHistorySize)
        mLines.removeLast();
}
