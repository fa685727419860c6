#pragma once

#include <QString>

class Menu;

// A window that binds menu items: the menu bar asks the front window whether it handles an
// item, lets it bring the items up to date before a menu shows or a shortcut is dispatched, and
// hands it the items chosen while it is in front.
class MenuClient
{
public:
    virtual ~MenuClient() = default;
    virtual bool HandlesMenuItem(const QString &name) const = 0;
    // Returns false to leave the item to the focused control's own handling.
    virtual bool MenuItemAction(const QString &name) = 0;
    virtual void EnableMenuItems(Menu &bar) = 0;
};
