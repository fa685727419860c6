/*
 * Checks the shared helpers for lists, numbers, fonts and window levels, then the keep-awake
 * object and two desktop functions of App. The list test works on real widgets and compares both
 * the rows left and the row selected afterwards. The keep-awake test follows the active state
 * through starts and stops and compares the options word for several settings. Most checks include
 * an input at the edge, such as an empty selection, a negative length or a null window.
 */
#include "app/App.h"
#include "app/caffeineDrip.h"
#include "common/Globals.h"
#include "windows/winHelp.h"

#include <QFontDatabase>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

QStringList rowsOf(const QListWidget &list)
{
    QStringList rows;
    for (int i = 0; i < list.count(); ++i)
        rows.append(list.item(i)->text());
    return rows;
}

void fill(QListWidget &list, int count)
{
    // The default mode of a list keeps only one row selected, and the cases need several. Each
    // text is the row's first number, so the texts left show which rows went.
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (int i = 0; i < count; ++i)
        list.addItem(QString::number(i));
}

} // namespace

TEST(DeleteSelectedRows, Table)
{
    struct Case
    {
        const char *name;
        QList<int> selected;
        bool selectAfter;
        QStringList remaining;
        int selectedAfter; // -1: nothing selected
    };
    // The selection afterwards goes to the place of the first deleted row: with 2, 5 and 6 gone,
    // row 2 now holds the text 3. When the last row, 9, goes, that place no longer exists and row
    // 8 is taken. Nothing is selected when nothing was deleted.
    const QList<Case> cases = {
        {"several", {2, 5, 6}, true, {"0", "1", "3", "4", "7", "8", "9"}, 2},
        {"last row", {9}, true, {"0", "1", "2", "3", "4", "5", "6", "7", "8"}, 8},
        {"none", {}, true, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, -1},
        {"no selection after", {0}, false, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QListWidget list;
        fill(list, 10);
        for (int row : c.selected)
            list.item(row)->setSelected(true);
        Globals::DeleteSelectedRows(&list, c.selectAfter);
        EXPECT_EQ(rowsOf(list), c.remaining);
        const auto selected = list.selectedItems();
        if (c.selectedAfter < 0) {
            EXPECT_TRUE(selected.isEmpty());
        } else {
            ASSERT_EQ(selected.size(), 1);
            EXPECT_EQ(list.row(selected.first()), c.selectedAfter);
        }
    }
    // Deleting the only row leaves no row to select, even though a selection is asked for.
    QListWidget single;
    fill(single, 1);
    single.item(0)->setSelected(true);
    Globals::DeleteSelectedRows(&single, true);
    EXPECT_EQ(single.count(), 0);
}

TEST(GlobalsHelpers, ExtremesRandomBytesAndFonts)
{
    const QList<double> values = {3, -1, 7};
    EXPECT_EQ(Globals::Max(values), 7);
    EXPECT_EQ(Globals::Min(values), -1);
    // Max and Min must leave the caller's list in its own order.
    EXPECT_EQ(values, QList<double>({3, -1, 7}));
    EXPECT_TRUE(Globals::RndStr(0).isEmpty());
    EXPECT_TRUE(Globals::RndStr(-3).isEmpty());
    EXPECT_EQ(Globals::RndStr(16).size(), 16);
    const QStringList families = QFontDatabase::families();
    if (!families.isEmpty()) { // the offscreen platform may know no fonts at all
        // The upper-case name must still be found, so the lookup ignores case.
        EXPECT_TRUE(Globals::FontAvailable(families.first().toUpper()));
    }
    EXPECT_FALSE(Globals::FontAvailable("No Such Font 1234"));
}

TEST(GlobalsHelpers, TopMostLevels)
{
    QWidget window;
    Globals::TopMost(&window, true);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    Globals::TopMost(&window, false);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // A null window must be accepted without effect.
    Globals::TopMost(nullptr, true);
    Globals::BringToFront(quintptr(0xDEADBEEF)); // no such window: nothing happens
    EXPECT_FALSE(Globals::TopMostWindowsExist());
}

TEST(KeepAwake, StartStopAndOptions)
{
    caffeineDrip drip;
    EXPECT_FALSE(drip.active());
    drip.stop();
    EXPECT_FALSE(drip.active());
    drip.start();
    EXPECT_TRUE(drip.active());
    // Starts are not counted: after two of them, a single stop ends the activity. A stop before
    // the first start does nothing, and the object can be started again later.
    drip.start();
    EXPECT_TRUE(drip.active());
    drip.stop();
    EXPECT_FALSE(drip.active());
    drip.start();
    EXPECT_TRUE(drip.active());
    EXPECT_EQ(drip.optionsWord(), 0xEFFFFFu);

    struct Case
    {
        const char *name;
        void (*set)(caffeineDrip &);
        std::uint64_t options;
    };
    // The default word is 0xEFFFFF. Forbidding idle sleep adds 0x100000 and gives 0xFFFFFF, but as
    // a background task the same setting gives just 0xFF, so the background choice wins. The last
    // case adds 0x10000000000 to the default; 0x8000 and 0x4000 already lie within 0xEFFFFF.
    const QList<Case> cases = {
        {"background",
         [](caffeineDrip &d) {
             d.isBackgroundTask = true;
             d.allowIdleSystemSleep = false;
         },
         0xFF},
        {"no idle sleep", [](caffeineDrip &d) { d.allowIdleSystemSleep = false; }, 0xFFFFFF},
        {"latency", [](caffeineDrip &d) { d.latencyCritical = true; }, 0xFF00EFFFFF},
        {"all off",
         [](caffeineDrip &d) {
             d.allowAutomaticTermination = false;
             d.allowIdleDisplaySleep = false;
             d.allowSuddenTermination = false;
         },
         0x10000EFFFFF | 0x8000 | 0x4000},
    };
    for (const Case &c : cases) {
        caffeineDrip d;
        c.set(d);
        EXPECT_EQ(d.optionsWord(), c.options) << c.name;
    }
}

TEST(DesktopIntegration, DockBadgeOnlyForPreReleaseAndHelpGoesToTheHelpWindow)
{
    App app;
    app.UpdateDockIcon();
    EXPECT_EQ(Globals::currentDockBadgeLabel(), "build 1425");
    // With the browser turned off, the topic must reach the help window as its anchor.
    app.Pref_HelpUseBrowser = false;
    app.DoHelp("ChartOptions");
    // Checked before instance is called, so that the window is known to come from DoHelp.
    ASSERT_TRUE(winHelp::exists());
    EXPECT_EQ(winHelp::instance()->anchor(), "ChartOptions");
    winHelp::instance()->close();
}
