#pragma once

#include <QList>
#include <QString>

class QWidget;

// The registry of open terminal windows and their window identifiers (0 to 255).
class TerminalStore
{
public:
    // Registers the window; returns its identifier, or -1 when 256 windows are registered.
    int AddWindow(QWidget *window);
    void RemoveWindow(QWidget *window);
    int LookupID(const QWidget *window) const;
    QWidget *LookupWindow(int id) const;
    int Count() const { return mWinTerm.size(); }
    int ID(int index) const;

private:
    int MaxID() const;
    int MinID() const;

    QList<QWidget *> mWinTerm;
    QList<int> mID;
};
