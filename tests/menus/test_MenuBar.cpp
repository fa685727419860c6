/*
 * Checks the main bar at three levels: the item table, the conversion of shortcut texts to key
 * sequences, and the actions of the shared bar. One set of sample rows is compared first with the
 * table and then with the live actions, so a difference between the two shows which side is off.
 * The Menu tests work on the same instance, whose items keep their state from one test to the
 * next.
 */
#include "menus/Menu.h"
#include "menus/MenuShortcut.h"
#include "menus/MenuTable.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A sample of the items, not the full table; the counts are checked separately.
struct Row
{
    const char *name;
    const char *caption;
    // Compared as raw text with the table, so spelling and case matter; the resulting keys are
    // tested on their own.
    const char *shortcut;
    // The menu that holds the item directly, so a nested item names its submenu. It can't be
    // derived from the item's name: EditClearData sits in ViewMenu.
    const char *parent;
};

// Items across every menu and depth, with their exact texts.
const Row rows[] = {
    {"FileNewTerm", "&New", "Cmd+N", "FileMenu"},
    {"FileCloseAll", "Close &All", "Cmd+Option+W", "FileMenu"},
    {"FileSaveAs", "Save &As...", "Cmd+Shift+S", "FileMenu"},
    {"FilePreferences", "&Preferences...", "Cmd+,", "FileMenu"},
    {"SessionSaveSessionAs", "Save Session &As...", "Cmd+Shift+Option+S", "SessionMenu"},
    {"FindFindNext", "Find Next", "Cmd+G", "EditFind"},
    {"ConnectionConnect", "&Connect", "Cmd+K", "ConnectionMenu"},
    {"ConnectionToggleRTS", "Toggle RTS", "Cmd+Shift+Option+R", "ConnectionMenu"},
    {"ConnectionReceiveAgain", "Receive Again", "Cmd+Shift+Option+R", "ConnectionMenu"},
    {"CapturetoTextfileStop", "S&top", "Cmd+Control+R", "ConnectionCapturetoTextfile"},
    {"ZoomChartZoomoutY", "Zoom out Y", "Cmd+Shift+-", "ViewZoomChart"},
    {"ZoomChartZoomAll", "Zoom to fit", "Cmd+Option+-", "ViewZoomChart"},
    {"ViewRXBuffer", "Rcv Buffer: 0% full", "", "ViewMenu"},
    {"EditClearData", "C&lear Data", "Cmd+Shift+DEL", "ViewMenu"},
    {"RemoteStatus", "Disconnected", "", "RemoteMenu"},
    {"AppleAbout", "&About Brenvale...", "", "HelpMenu"},
};

} // namespace

TEST(MenuTable, HoldsNinetyNineItemsInNineMenus)
{
    const QList<MenuItemSpec> &table = MenuTable::mainBar();
    EXPECT_EQ(table.size(), 99);
    QStringList tops;
    int separators = 0;
    // A set drops duplicates, so reaching the table's own size of 99 proves that the names are
    // unique, which lookup by name relies on.
    QSet<QString> names;
    for (const MenuItemSpec &spec : table) {
        names.insert(spec.name);
        if (spec.kind == MenuItemSpec::TopMenu)
            tops << spec.name;
        // The comparison adds 1 for a separator and 0 for another kind.
        separators += spec.kind == MenuItemSpec::Separator;
    }
    EXPECT_EQ(names.size(), 99);
    EXPECT_EQ(separators, 23);
    EXPECT_EQ(tops,
              QStringList({"FileMenu", "SessionMenu", "EditMenu", "ConnectionMenu", "MacrosMenu",
                           "ViewMenu", "RemoteMenu", "WindowMenu", "HelpMenu"}));
}

TEST(MenuTable, ItemsCarryTheirCaptionShortcutAndPlace)
{
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const MenuItemSpec *spec = MenuTable::find(QLatin1String(row.name));
        ASSERT_NE(spec, nullptr);
        EXPECT_EQ(spec->caption, QString::fromUtf8(row.caption));
        EXPECT_EQ(spec->shortcut, QLatin1String(row.shortcut));
        EXPECT_EQ(spec->parent, QLatin1String(row.parent));
    }
}

// Cmd alone turns into Ctrl+Shift, so Cmd+Shift needs Alt on top to stay different: Cmd+S gives
// Ctrl+Shift+S and Cmd+Shift+S gives Ctrl+Alt+Shift+S. Cmd+Option drops the Shift and gives
// Ctrl+Alt+S. With all three, Meta is added. Texts without Cmd keep their modifiers.
TEST(MenuShortcut, CmdNeverBecomesPlainCtrl)
{
    const struct
    {
        // Both "+" and "-" join the parts, in either case, yet a final "-" is the key itself, as
        // in "Cmd+-". An unknown modifier such as Hyper yields an empty sequence, not a shortcut
        // with the modifier left out.
        const char *text;
        const char *keys;
    } cases[] = {
        {"Cmd+S", "Ctrl+Shift+S"},
        {"Cmd+Shift+S", "Ctrl+Alt+Shift+S"},
        {"Cmd+Option+S", "Ctrl+Alt+S"},
        {"Cmd+Shift+Option+S", "Meta+Ctrl+Alt+Shift+S"},
        {"Cmd+Control+R", "Meta+Ctrl+Shift+R"},
        {"Cmd+,", "Ctrl+Shift+,"},
        {"Cmd+-", "Ctrl+Shift+-"},
        {"Cmd+Shift+-", "Ctrl+Alt+Shift+-"},
        {"Cmd+Shift+DEL", "Ctrl+Alt+Shift+Del"},
        {"CMD-SHIFT-M", "Ctrl+Alt+Shift+M"},
        {"CMD-3", "Ctrl+Shift+3"},
        {"CMD-ALT-3", "Ctrl+Alt+3"},
        {"ALT-SHIFT-F3", "Alt+Shift+F3"},
        {"F12", "F12"},
        {"", ""},
        {"Cmd+Hyper+S", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // PortableText keeps the expected strings independent of platform and language.
        EXPECT_EQ(
            MenuShortcut::toKeySequence(QLatin1String(c.text)).toString(QKeySequence::PortableText),
            QLatin1String(c.keys));
    }
}

TEST(MenuShortcut, EveryShortcutOfTheBarIsDistinctExceptTheDocumentedPair)
{
    QHash<QString, QStringList> byKeys;
    for (const MenuItemSpec &spec : MenuTable::mainBar()) {
        // Items without a shortcut would all fall under the same empty key and look like a clash.
        if (spec.shortcut.isEmpty())
            continue;
        const QKeySequence keys = MenuShortcut::toKeySequence(spec.shortcut);
        // Must hold before keys[0] is read below.
        ASSERT_FALSE(keys.isEmpty()) << spec.name.toStdString();
        EXPECT_TRUE(keys[0].keyboardModifiers() & Qt::ControlModifier);
        // Together with the line above: Ctrl is present, but never as the sole modifier.
        EXPECT_NE(keys[0].keyboardModifiers(), Qt::ControlModifier) << spec.name.toStdString();
        // Grouped by the converted keys, so two different texts that end in the same keys still
        // count as a clash.
        byKeys[keys.toString()] << spec.name;
    }
    for (auto it = byKeys.cbegin(); it != byKeys.cend(); ++it) {
        if (it.value().size() > 1) {
            // Both items carry Cmd+Shift+Option+R. The hash has no fixed order, but each list is
            // filled in table order, so Toggle RTS comes first.
            EXPECT_EQ(it.value(), QStringList({"ConnectionToggleRTS", "ConnectionReceiveAgain"}));
        }
    }
}

TEST(Menu, SharedBarFindsItemsAtAnyDepth)
{
    Menu *bar = Menu::instance();
    EXPECT_EQ(bar, Menu::instance());
    for (const Row &row : rows) {
        QAction *item = bar->item(QLatin1String(row.name));
        ASSERT_NE(item, nullptr) << row.name;
        EXPECT_EQ(item->text(), QString::fromUtf8(row.caption));
        // Looks only at the parent's own actions, so an item placed one level too high or too low
        // fails.
        EXPECT_TRUE(bar->menu(QLatin1String(row.parent))->actions().contains(item)) << row.name;
    }
    EXPECT_FALSE(bar->item("RemoteMenu")->isVisible());
    EXPECT_FALSE(bar->item("sepView")->isVisible());
    EXPECT_FALSE(bar->item("ViewZoomChart")->isVisible());
    EXPECT_TRUE(bar->item("UntitledSeparator")->isSeparator());
    EXPECT_EQ(bar->item("NoSuchItem"), nullptr);
}

TEST(Menu, EveryWindowBarShowsTheSameMenus)
{
    QWidget first, second;
    QMenuBar *a = Menu::instance()->barFor(&first);
    QMenuBar *b = Menu::instance()->barFor(&second);
    // The hidden RemoteMenu counts too, since actions() also lists invisible ones.
    ASSERT_EQ(a->actions().size(), 9);
    // Compares pointers: the bars hold the same QAction objects, so a change to one item shows in
    // both windows.
    EXPECT_EQ(a->actions(), b->actions());
    EXPECT_EQ(a->actions().at(3)->menu(), Menu::instance()->menu("ConnectionMenu"));
}

TEST(Menu, SwitchingShortcutsOffAndOnKeepsTheSavedTexts)
{
    Menu *bar = Menu::instance();
    bar->setShortcutsDisabled(true);
    bar->setShortcutsDisabled(true); // a second walk must not save the empty shortcuts
    EXPECT_TRUE(bar->item("FileSave")->shortcut().isEmpty());
    // A text set while shortcuts are off is stored but not applied; switching them on again must
    // bring this new text, not the one saved earlier.
    bar->setShortcutText("EditCopy", "Cmd+Shift+C");
    EXPECT_TRUE(bar->item("EditCopy")->shortcut().isEmpty());
    bar->setShortcutsDisabled(false);
    EXPECT_EQ(bar->item("FileSave")->shortcut(), MenuShortcut::toKeySequence("Cmd+S"));
    EXPECT_EQ(bar->item("EditCopy")->shortcut(), MenuShortcut::toKeySequence("Cmd+Shift+C"));
    // Puts the text back, because the bar outlives the test.
    bar->setShortcutText("EditCopy", "Cmd+C");
}

TEST(Menu, ApplicationItemsGoToTheirHandlersWithNoTerminalInFront)
{
    Menu *bar = Menu::instance();
    int runs = 0;
    bar->setApplicationHandler("HelpDonate", [&runs] {
        ++runs;
        return true;
    });
    // Called after binding, so that the enabled state reflects which items have a handler.
    bar->updateItems();
    EXPECT_TRUE(bar->item("HelpDonate")->isEnabled());
    EXPECT_FALSE(bar->item("HelpVisitWebsite")->isEnabled()); // nothing bound
    bar->item("HelpDonate")->trigger();
    // Read straight after trigger(), so the handler must have run before that call returned, and
    // only once.
    EXPECT_EQ(runs, 1);
}
