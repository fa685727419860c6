/*
 * Checks the bar from winFindMenu::instance() against a table of expected entries, then against
 * changes in search result, shortcut state, open windows and handlers. The tests share that single
 * bar, so what one leaves behind is what the next one meets. Where a test changes state, it calls
 * updateItems() before it reads the items again. Two tests also reach into Menu::instance(),
 * because the cycling entry and the application items depend on it.
 */
#include "menus/Menu.h"
#include "menus/MenuShortcut.h"
#include "menus/winFindMenu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct Row
{
    const char *name;
    // Compared with its ampersand. A caption of "-" makes the test check isSeparator() and skip
    // text and shortcut.
    const char *caption;
    // Goes through MenuShortcut::toKeySequence() before the comparison; an empty text expects an
    // action without keys.
    const char *shortcut;
};

// Every entry of the help window's bar, in build order ("-" for separators).
const Row rows[] = {
    {"FileMenu", "&File", ""},
    {"FileCloseWindow", "&Close Window", "Cmd+W"},
    {"FileCloseAll", "Close &All", "Cmd+Option+W"},
    {"UntitledMenu4", "-", ""},
    {"FilePrint", "&Print...", "Cmd+P"},
    {"FilePageSetup", "Page Set&up...", "Cmd+Shift+P"},
    {"UntitledSeparator1", "-", ""},
    {"FileQuit", "&Quit", "Cmd+Q"},
    {"EditMenu", "&Edit", ""},
    {"EditCopy", "&Copy", "Cmd+C"},
    {"UntitledMenu1", "-", ""},
    {"EditSelectAll", "Select &All", "Cmd+A"},
    {"UntitledSeparator9", "-", ""},
    {"EditFind", "Find", ""},
    {"FindFind", "Find...", "Cmd+F"},
    {"FindFindNext", "Find Next", "Cmd+G"},
    {"WindowMenu", "&Window", ""},
    {"wNon", "No open windows", ""},
    {"HelpMenu", "&Help", ""},
    {"HelpHelp", "&Help...", ""},
    {"UntitledSeparator2", "-", ""},
    {"HelpCheckforUpdate", "&Check for Update...", ""},
    {"HelpDonate", "&Donate...", ""},
    {"HelpVisitWebsite", "&Visit Website...", ""},
    {"UntitledSeparator3", "-", ""},
    {"AppleAbout", "&About Brenvale...", ""},
};

} // namespace

TEST(HelpWindowMenu, FourMenusWithTheirEntriesInOrderBuiltOnce)
{
    winFindMenu *bar = winFindMenu::instance();
    EXPECT_EQ(winFindMenu::instance(), bar);
    QStringList expected;
    // The list is flat: menus, the submenu and their entries stand in one sequence, so FindFind
    // follows EditFind directly.
    for (const Row &row : rows)
        expected << QLatin1String(row.name);
    EXPECT_EQ(bar->itemNames(), expected);
    // Fatal on a mismatch, since at(1) below needs the second menu to exist.
    ASSERT_EQ(bar->actions().size(), 4);
    QStringList tops;
    for (QAction *top : bar->actions())
        tops << top->text();
    EXPECT_EQ(tops, QStringList({"&File", "&Edit", "&Window", "&Help"}));
    for (const Row &row : rows) {
        QAction *action = bar->item(QLatin1String(row.name));
        ASSERT_NE(action, nullptr) << row.name;
        if (qstrcmp(row.caption, "-") == 0) {
            EXPECT_TRUE(action->isSeparator()) << row.name;
            continue;
        }
        EXPECT_EQ(action->text(), QString::fromUtf8(row.caption)) << row.name;
        EXPECT_EQ(action->shortcut(), MenuShortcut::toKeySequence(QLatin1String(row.shortcut)))
            << row.name;
    }
    // The two find items sit in the Find submenu of the Edit menu.
    QMenu *find = bar->item("EditFind")->menu();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->actions(),
              QList<QAction *>({bar->item("FindFind"), bar->item("FindFindNext")}));
    // Index 1 is Edit. Its last action must be the submenu's own, so an entry added after Find
    // breaks this.
    EXPECT_EQ(bar->actions().at(1)->menu()->actions().last(), find->menuAction());
}

TEST(HelpWindowMenu, EnablingKeepsPrintOnPageSetupOffAndFindNextOnlyAfterAHit)
{
    winFindMenu *bar = winFindMenu::instance();
    // The closing false shows that a hit is not remembered once a later search fails, and it
    // leaves the shared bar without a hit.
    const struct
    {
        bool found;
    } cases[] = {{false}, {true}, {false}};
    for (const auto &c : cases) {
        bar->setLastSearchFound(c.found);
        bar->updateItems();
        for (const char *on : {"FilePrint", "FileCloseWindow", "FileCloseAll", "FindFind",
                               "FileQuit", "EditSelectAll", "HelpHelp", "AppleAbout"})
            EXPECT_TRUE(bar->item(QLatin1String(on))->isEnabled()) << on;
        // Page Setup and Copy stay off in all three passes, whatever the search found.
        EXPECT_FALSE(bar->item("FilePageSetup")->isEnabled());
        EXPECT_FALSE(bar->item("EditCopy")->isEnabled());
        EXPECT_EQ(bar->item("FindFindNext")->isEnabled(), c.found);
    }
}

// Switching the main bar's shortcuts off leaves this bar's alone, except the cycling entry.
TEST(HelpWindowMenu, ShortcutsStayWhileTheMainBarsAreOff)
{
    winFindMenu *bar = winFindMenu::instance();
    QWidget window;
    // wCycle is looked up while this window is showing; after the hide() below, wNon is expected
    // instead.
    window.show();
    Menu::instance()->setShortcutsDisabled(true);
    bar->updateItems();
    EXPECT_TRUE(Menu::instance()->item("FileCloseWindow")->shortcut().isEmpty());
    EXPECT_EQ(bar->item("FileCloseWindow")->shortcut(), MenuShortcut::toKeySequence("Cmd+W"));
    EXPECT_EQ(bar->item("FindFind")->shortcut(), MenuShortcut::toKeySequence("Cmd+F"));
    ASSERT_NE(bar->item("wCycle"), nullptr);
    EXPECT_EQ(bar->item("wCycle")->text(), "Cycle through windows");
    EXPECT_TRUE(bar->item("wCycle")->shortcut().isEmpty());
    // The main bar is shared too, so its shortcuts are switched on again here, which also gives
    // wCycle its keys back.
    Menu::instance()->setShortcutsDisabled(false);
    bar->updateItems();
    EXPECT_EQ(bar->item("wCycle")->shortcut(), MenuShortcut::toKeySequence("Cmd+`"));
    window.hide();
    bar->updateItems();
    ASSERT_NE(bar->item("wNon"), nullptr);
    EXPECT_FALSE(bar->item("wNon")->isEnabled());
}

TEST(HelpWindowMenu, ItemsGoToTheHelpWindowOrTheApplication)
{
    winFindMenu *bar = winFindMenu::instance();
    // Two lists, so that an item sent to the wrong side shows up in one and is absent from the
    // other.
    QStringList window, application;
    // The handler writes to a local list by reference and accepts whatever name it gets, so it has
    // to be replaced before the test returns.
    bar->setWindowHandler([&window](const QString &name) {
        window << name;
        return true;
    });
    Menu::instance()->setApplicationHandler("HelpCheckforUpdate", [&application] {
        application << "HelpCheckforUpdate";
        return true;
    });
    bar->updateItems();
    for (const char *name :
         {"FileCloseWindow", "FilePrint", "FindFind", "HelpCheckforUpdate", "FilePageSetup"})
        bar->item(QLatin1String(name))->trigger();
    // FilePageSetup was triggered as well but is disabled, and QAction ignores trigger() on a
    // disabled action.
    EXPECT_EQ(window, QStringList({"FileCloseWindow", "FilePrint", "FindFind"}));
    EXPECT_EQ(application, QStringList({"HelpCheckforUpdate"}));
    EXPECT_FALSE(bar->dispatch("EditCopy")); // nobody answers it
    // Both bars outlive this test. Replacing the two handlers drops their references to the local
    // lists.
    bar->setWindowHandler({});
    Menu::instance()->setApplicationHandler("HelpCheckforUpdate", [] { return false; });
}
