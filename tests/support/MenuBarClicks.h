#pragma once

#include <QString>

class QMenu;
class QWidget;

// The user's way into a window's menus: a click on the window's own menu bar opens one of the
// shared menus, a click on an item of the open menu chooses it.
namespace MenuBarClicks {
// The menu of that name, opened from the window's bar; nullptr when it did not open.
QMenu *open(QWidget *window, const QString &menuName);
// Clicks the named item of an open menu; false when the menu shows no such item.
bool choose(QMenu *menu, const QString &itemName);
// Closes an open menu with Escape, and lets go of the bar.
void close(QMenu *menu);
} // namespace MenuBarClicks
