#pragma once

#include <QString>

// The line entry's place in the transmit history as the window shows it: the history line shown
// (-1 while the line being typed is shown) and that line being typed.
class LineEntryState
{
public:
    int TXHistoryIndex() const { return mIndex; }
    const QString &CurrentLine() const { return mCurrentLine; }
    // The highest history index kept: at most 32 lines.
    int MaxTXHistorySize() const { return mMaxIndex; }

    // Takes the history's place after a step through it.
    void follow(int index, const QString &currentLine);
    // A new history: the line being typed is shown.
    void resetIndex() { mIndex = -1; }
    // Typing keeps the text as the current line only while no history line is shown.
    void typed(const QString &text);

private:
    int mIndex = -1;
    QString mCurrentLine;
    int mMaxIndex = 31;
};
