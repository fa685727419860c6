#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QAbstractItemView;
class QWidget;

// Small helpers shared by many windows: message boxes, window level and activation, file
// reveal, list-row deletion, fonts, random bytes and list extremes.
namespace Globals {

// The arrow from which the default separator between a time stamp and the data is made.
inline const QString TimeStampSeparator = QStringLiteral("-->");

// Shows a message box described by a flags word (button set, icon, default button) and returns
// the code of the pressed button: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No, -1
// for anything else.
int MsgBoxNew(const QString &text, int flags, const QString &title);
// A plain message that the user dismisses.
void MsgBoxNew(const QString &text);

// No meaning on this desktop; kept so callers read the same everywhere.
void FlashWindowExWFS(QWidget *window, int count);
void Freeze(QWidget *view);
void UnFreeze(QWidget *view);

// Shows an existing file in the file manager; `failed` runs later when nothing could show it.
void Reveal(const QString &path, std::function<void()> failed = {});
void dockBadgeLabel(const QString &label);
QString currentDockBadgeLabel();

QByteArray RndStr(int count);
double Max(const QList<double> &values);
double Min(const QList<double> &values);
void DeleteSelectedRows(QAbstractItemView *list, bool selectAfter);
bool FontAvailable(const QString &name);
void TopMost(QWidget *window, bool onTop);
bool TopMostWindowsExist();
void BringToFront(QWidget *window);
void BringToFront(quintptr nativeHandle);

} // namespace Globals
