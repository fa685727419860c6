#pragma once

#include <QString>

// The help page as the help window and the web browser show it: the page of the resources with
// its lists of keyboard shortcuts made from the menu table and the macro keys, so that the lists
// name every shortcut with the keys the menus show.
namespace HelpPage {

// Where the resources keep the page, and the marks in it that the lists replace.
QString resourcePath();
QString menuRowsMark();
QString macroRowsMark();

// The whole page.
QString html();
// Table rows: one per menu item that has a shortcut, in the order of the menus ("File ▸ Save",
// the keys), the Window menu's cycle item last.
QString menuRows();
// Table rows of the macro keys: one per run of macros whose keys differ only in the last key
// ("Macros 1 to 10", "Ctrl+Shift+1 to Ctrl+Shift+0"), the number keys first, then the F-keys.
QString macroRows();

} // namespace HelpPage
