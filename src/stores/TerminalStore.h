#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class QWidget;

// The registry of open terminal windows and their window identifiers (0 to 255). A window leaves
// it when it closes; one destroyed without closing (a failed load) leaves it all the same, so a
// lookup never hands out a window that is gone.
class TerminalStore
{
public:
    // Registers the window with the core that runs its terminal; returns its identifier, or -1
    // when 256 windows are registered.
    int AddWindow(QWidget *window, QObject *core = nullptr);
    void RemoveWindow(QWidget *window);
    int LookupID(const QWidget *window) const;
    QWidget *LookupWindow(qint64 id) const;
    // The core registered with the window of that identifier, or nothing.
    QObject *LookupCore(qint64 id) const;
    // The first window whose name (WindowName) equals the text, letter case ignored; the text
    // itself is neither trimmed nor cleaned.
    QWidget *LookupWindow(const QString &name) const;
    int Count() const;
    int ID(qint64 index) const;
    int IndexOfID(qint64 id) const;
    // The window's name for automation: its title without any "*", trimmed; empty outside the
    // registry.
    QString WindowName(qint64 index) const;

    static QString cleanedTitle(const QWidget *window);

private:
    int MaxID() const;
    int MinID() const;
    // Forgets the entries of windows destroyed since the last call.
    void dropDestroyed() const;

    mutable QList<QPointer<QWidget>> mWinTerm;
    mutable QList<int> mID;
    mutable QList<QPointer<QObject>> mCore;
};
