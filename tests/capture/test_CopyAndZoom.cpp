/*
 * Drives copying and font zooming through the window's data views and checks what comes out. The
 * copy tests choose a viewer mode, make a selection, copy by DoCopy or the Edit menu's action, and
 * then read the clipboard or the handler calls that the window signals. The zoom test steps the
 * font sizes and reads them back from the settings. The copy item comes from the shared Menu
 * instance, so its caption and enabled state are inputs as well as results.
 */
#include "HandlerLog.h"
#include "RxMoreWindow.h"
#include "terminal/window/WindowDataViews.h"

#include "core/TerminalCore.h"
#include "menus/Menu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

TEST(CopyAndZoom, TheChartCopiesWithTimeStampsWhileTheMenuSaysSo)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    HandlerLog log(w);
    QAction *copy = Menu::instance()->item(QStringLiteral("EditCopy"));
    ASSERT_NE(copy, nullptr);
    // Setting the mode directly is enough here: DoCopy looks at the setting to pick the chart
    // branch.
    w->core().settings().view.ViewerMode = 2;
    QList<int> flags;
    QObject listening; // ends the connection before the list goes
    QObject::connect(w, &winTerm::handlerCalled, &listening,
                     [&](const QString &name, QObject *, int i) {
                         if (name == QLatin1String("DoCopyChartData"))
                             flags << i;
                     });
    // The item's caption decides the flag handed to DoCopyChartData: the caption with time stamps
    // gives 1, the plain one gives 0, hence {1, 0} below.
    copy->setText(QStringLiteral("&Copy with Time Stamps"));
    w->dataViews().DoCopy();
    copy->setText(QStringLiteral("&Copy"));
    w->dataViews().DoCopy();
    EXPECT_EQ(flags, (QList<int>{1, 0}));
}

TEST(CopyAndZoom, RasterViewCopiesThePlainSelection)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    t.receive("hello world");
    // Both ends are inclusive: in "hello world" the w is character 6 and the d is 10, so five
    // characters are selected.
    w->dataViews().ApplySelection(6, 10);
    w->core().settings().view.ViewerMode = 3;
    w->dataViews().DoCopy();
    EXPECT_EQ(QApplication::clipboard()->text(), "world");
}

// The user's way: text selected in the plain view, the raster view chosen, Edit > Copy. With
// nothing selected the item stays disabled and the clipboard keeps what it held.
TEST(CopyAndZoom, RasterViewCopyThroughTheEditMenu)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    QAction *copy = Menu::instance()->item(QStringLiteral("EditCopy"));
    ASSERT_NE(copy, nullptr);
    w->show();
    QApplication::setActiveWindow(w);
    t.receive("hello world");
    w->SwitchViewerMode(3);
    // A known text on the clipboard lets the check after the trigger tell "nothing copied" from
    // "copied something empty".
    QApplication::clipboard()->setText(QStringLiteral("before"));
    Menu::instance()->updateItems(); // as before the menu shows
    EXPECT_FALSE(copy->isEnabled());
    copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "before");

    // The selection is made in the plain view, and must survive the switch back to the raster view
    // for the item to be enabled.
    w->SwitchViewerMode(0);
    w->dataViews().ApplySelection(6, 10);
    w->SwitchViewerMode(3);
    Menu::instance()->updateItems(); // as before the menu shows
    ASSERT_TRUE(copy->isEnabled());
    EXPECT_EQ(copy->text(), "&Copy");
    copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "world");
    EXPECT_EQ(w->core().settings().view.ViewerMode, 3);
}

TEST(CopyAndZoom, FontSettingsOpenTheOptionsWithoutWaiting)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    QList<std::pair<QString, int>> calls;
    QObject listening; // ends the connection before the list goes
    QObject::connect(w, &winTerm::handlerCalled, &listening,
                     [&](const QString &name, QObject *, int i) {
                         calls.append({name, i});
                     });
    QMenu menu;
    w->dataViews().PlainTextConstructContextMenu(w->dataViews().txtData(), &menu);
    // The action is recognised from the menu built just before, where the font settings are the
    // last entry.
    w->dataViews().PlainTextContextMenuAction(w->dataViews().txtData(), menu.actions().last());
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.first(), std::make_pair(QStringLiteral("DoOptions"), 0));
}

TEST(CopyAndZoom, ZoomedSizesAreTheWindowsSettings)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    w->setContentsChanged(false);
    // The first argument picks the text size (0) or the hex size (1), and the sign of the second
    // gives the direction, up for 120 and down for -120.
    ASSERT_TRUE(w->dataViews().ChangeFontSize(0, 120));
    ASSERT_TRUE(w->dataViews().ChangeFontSize(1, -120));
    const QString text = w->RetrieveSettings(true, true);
    EXPECT_TRUE(text.contains("TextFontSize = 13")) << text.toStdString();
    EXPECT_TRUE(text.contains("HexFontSize = 11")) << text.toStdString();
    // Up to the last rung and down to the first: the ends hold.
    for (int i = 0; i < 30; ++i)
        w->dataViews().ChangeFontSize(0, 1);
    EXPECT_EQ(w->core().settings().view.TextFontSize, 144);
    // At an end of the ladder the call returns false and the size stays, here at 144 and further
    // down at 8.
    EXPECT_FALSE(w->dataViews().ChangeFontSize(0, 1));
    for (int i = 0; i < 30; ++i)
        w->dataViews().ChangeFontSize(0, -1);
    EXPECT_EQ(w->core().settings().view.TextFontSize, 8);
    EXPECT_FALSE(w->dataViews().ChangeFontSize(0, -1));
}

} // namespace
