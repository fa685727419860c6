#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One row of the main menu bar: the bar is built from this table, the enabling code and the
// shortcut switching find items by its names, and the original shortcuts are read back from it.
struct MenuItemSpec
{
    enum Kind { TopMenu, Item, Submenu, Separator };

    QString name;
    QString caption;
    QString shortcut; // "Cmd+Shift+S" form; empty for none
    bool autoEnabled;
    bool visible;
    QString parent; // the menu or submenu that holds the item; empty for a top-level menu
    Kind kind;
};

namespace MenuTable {
// Every item of the main menu bar, top-level menus included, in the order they are built.
const QList<MenuItemSpec> &mainBar();
// The row of a name, or nullptr.
const MenuItemSpec *find(const QString &name);
// The Window menu's "Cycle through windows", which takes the place of its placeholder item
// while windows are open.
QString windowCycleCaption();
QString windowCycleShortcut();
// The View menu's views in their cycling order; one shortcut sits on the item of the view that
// follows the one shown.
const QStringList &viewCycleItems();
QString viewCycleShortcut();
} // namespace MenuTable
