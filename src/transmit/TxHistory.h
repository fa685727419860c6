#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The lines sent in line mode, newest first, and the walk through them with Up and Down.
// Index -1 stands for the line being typed, which is kept aside while the walk shows older lines.
class TxHistory
{
public:
    static constexpr int MaxTXHistorySize = 31; // highest index kept: at most 32 lines

    const QStringList &lines() const { return mLines; }
    int index() const { return mIndex; }
    QString currentLine() const { return mCurrentLine; }

    // Records a sent line; returns true when the history changed (the settings are then dirty).
    bool AddToHistory(const QString &line);
    void ResetTXHistory();
    // Lines read from settings; the walk starts again at the line being typed.
    void setLines(const QStringList &lines);

    // Each returns true when the field must show displayText() (UpdateLine).
    bool up();
    bool down();
    bool select(int index);

    struct MenuItem
    {
        QString caption; // the line itself, unshortened
        int index;       // the item's tag: choosing it calls select(index)
    };
    // The history button's menu: the oldest line at the top, the newest at the bottom.
    QList<MenuItem> menuItems() const;

    // The field's text changed: while it shows the line being typed, remember it.
    void textChanged(const QString &text);
    QString displayText() const;

private:
    void trim();

    QStringList mLines;
    int mIndex = -1;
    QString mCurrentLine;
};
