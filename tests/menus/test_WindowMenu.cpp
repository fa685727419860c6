/*
 * Builds the bar's window list without windows, with three and again without, and follows the
 * entries, their shortcuts and the front-to-back order through cycling.
 */
#include "menus/Menu.h"
#include "menus/MenuShortcut.h"

#include <QAction>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

TEST(WindowMenu, OneDisabledEntryWithoutWindowsAndCyclingWithThem)
{
    Menu *bar = Menu::instance();
    bar->BuildWinMenu();
    ASSERT_NE(bar->item("wNon"), nullptr);
    EXPECT_FALSE(bar->item("wNon")->isEnabled());
    EXPECT_EQ(bar->item("wNon")->text(), "No open windows");
    EXPECT_TRUE(bar->item("wNon")->shortcut().isEmpty());

    std::vector<std::unique_ptr<QWidget>> windows;
    for (int i = 0; i < 3; ++i) {
        windows.push_back(std::make_unique<QWidget>());
        windows.back()->show();
    }
    bar->BuildWinMenu();
    QAction *cycle = bar->item("wCycle");
    ASSERT_NE(cycle, nullptr);
    EXPECT_EQ(bar->item("wNon"), nullptr);
    EXPECT_TRUE(cycle->isEnabled());
    EXPECT_EQ(cycle->text(), "Cycle through windows");
    EXPECT_EQ(cycle->shortcut(), MenuShortcut::toKeySequence("Cmd+`"));

    const QList<QWidget *> start = bar->windowsFrontToBack();
    ASSERT_EQ(start.size(), 3);
    cycle->trigger();
    // One trigger brings the rearmost window to the front and moves the others back one place, so
    // 0 1 2 becomes 2 0 1. With three windows, three triggers restore the starting order.
    EXPECT_EQ(bar->windowsFrontToBack(), (QList<QWidget *>{start[2], start[0], start[1]}));
    cycle->trigger();
    cycle->trigger();
    EXPECT_EQ(bar->windowsFrontToBack(), start);

    bar->setShortcutsDisabled(true);
    EXPECT_TRUE(cycle->shortcut().isEmpty());
    bar->setShortcutsDisabled(false);
    EXPECT_FALSE(cycle->shortcut().isEmpty());

    // The placeholder returns at the next build after the widgets are destroyed.
    windows.clear();
    bar->BuildWinMenu();
    EXPECT_NE(bar->item("wNon"), nullptr);
}
