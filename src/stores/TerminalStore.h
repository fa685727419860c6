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
    QWidget *LookupWindow(qint64 id) const;
    // The first window whose name (WindowName) equals the text, letter case ignored; the text
    // itself is neither trimmed nor cleaned.
    QWidget *LookupWindow(const QString &name) const;
    int Count() const { return mWinTerm.size(); }
    int ID(qint64 index) const;
    int IndexOfID(qint64 id) const;
    // The window's name for automation: its title without any "*", trimmed; empty outside the
    // registry.
    QString WindowName(qint64 index) const;

    static QString cleanedTitle(const QWidget *window);

private:
    int MaxID() const;
    int MinID() const;

    QList<QWidget *> mWinTerm;
    QList<int> mID;
};
