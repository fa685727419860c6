#pragma once

#include <QList>
#include <QString>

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
} // namespace MenuTable
