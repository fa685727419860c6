/*
 * Keeps three parallel lists of windows, identifiers and cores, where one index means the same
 * window in each, so entries are added and removed in all three together. The lists hold guarded
 * pointers that turn null when their object dies. Public lookups first run dropDestroyed, directly
 * or through IndexOfID, which is why the lists are mutable and an index may shift between calls.
 */
#include "stores/TerminalStore.h"

#include <QWidget>

namespace {
constexpr int highestID = 255;
}

int TerminalStore::AddWindow(QWidget *window, QObject *core)
{
    dropDestroyed();
    // A null window gives -1; a window registered before gets its existing identifier and keeps
    // its first core.
    if (!window || mWinTerm.contains(window))
        return LookupID(window);
    if (mWinTerm.size() > highestID)
        return -1;
    const int highest = MaxID();
    // Counts up from the highest identifier in use: 0, 1 and 3 give 4. Once 255 is taken, the
    // lowest free one is used, here 2.
    const int id = highest < highestID ? highest + 1 : MinID();
    if (id < 0)
        return -1;
    mWinTerm.append(window);
    mID.append(id);
    mCore.append(core);
    return id;
}

void TerminalStore::RemoveWindow(QWidget *window)
{
    dropDestroyed();
    const qsizetype index = mWinTerm.indexOf(window);
    if (index < 0)
        return;
    mWinTerm.removeAt(index);
    mID.removeAt(index);
    mCore.removeAt(index);
}

int TerminalStore::LookupID(const QWidget *window) const
{
    dropDestroyed();
    if (!window)
        return -1;
    const qsizetype index = mWinTerm.indexOf(window);
    return index < 0 ? -1 : mID.at(index);
}

QWidget *TerminalStore::LookupWindow(qint64 id) const
{
    const int index = IndexOfID(id);
    return index < 0 ? nullptr : mWinTerm.at(index);
}

QObject *TerminalStore::LookupCore(qint64 id) const
{
    const int index = IndexOfID(id);
    // Null also when the core was destroyed while its window is still registered.
    return index < 0 ? nullptr : mCore.at(index).data();
}

QWidget *TerminalStore::LookupWindow(const QString &name) const
{
    dropDestroyed();
    for (QWidget *window : mWinTerm) {
        if (cleanedTitle(window).compare(name, Qt::CaseInsensitive) == 0)
            return window;
    }
    return nullptr;
}

int TerminalStore::Count() const
{
    dropDestroyed();
    return int(mWinTerm.size());
}

int TerminalStore::ID(qint64 index) const
{
    dropDestroyed();
    if (index < 0 || index >= mID.size())
        return -1;
    return mID.at(index);
}

int TerminalStore::IndexOfID(qint64 id) const
{
    dropDestroyed();
    // Checked before narrowing to int, where a value such as 4294967296 would turn into 0.
    if (id < 0 || id > highestID)
        return -1;
    return int(mID.indexOf(int(id)));
}

QString TerminalStore::WindowName(qint64 index) const
{
    dropDestroyed();
    if (index < 0 || index >= mWinTerm.size())
        return QString();
    return cleanedTitle(mWinTerm.at(index));
}

QString TerminalStore::cleanedTitle(const QWidget *window)
{
    return window ? window->windowTitle().remove(QLatin1Char('*')).trimmed() : QString();
}

void TerminalStore::dropDestroyed() const
{
    // Runs backwards so that a removal does not shift entries still to be visited.
    for (qsizetype i = mWinTerm.size() - 1; i >= 0; --i) {
        if (mWinTerm.at(i).isNull()) {
            mWinTerm.removeAt(i);
            mID.removeAt(i);
            mCore.removeAt(i);
        }
    }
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
