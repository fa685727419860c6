#include "HandlerLog.h"
#include "RxMoreWindow.h"

#include "menus/Menu.h"
#include "terminal/winTerm.h"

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
    w->ViewerMode = 2;
    QList<int> flags;
    QObject listening; // ends the connection before the list goes
    QObject::connect(w, &winTerm::handlerCalled, &listening,
                     [&](const QString &name, QObject *, int i) {
                         if (name == QLatin1String("DoCopyChartData"))
                             flags << i;
                     });
    copy->setText(QStringLiteral("&Copy with Time Stamps"));
    w->DoCopy();
    copy->setText(QStringLiteral("&Copy"));
    w->DoCopy();
    EXPECT_EQ(flags, (QList<int>{1, 0}));
}

TEST(CopyAndZoom, RasterViewCopiesThePlainSelection)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    t.receive("hello world");
    w->ApplySelection(6, 10);
    w->ViewerMode = 3;
    w->DoCopy();
    EXPECT_EQ(QApplication::clipboard()->text(), "world");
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
    w->PlainTextConstructContextMenu(w->txtData(), &menu);
    w->PlainTextContextMenuAction(w->txtData(), menu.actions().last());
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.first(), std::make_pair(QStringLiteral("DoOptions"), 0));
}

TEST(CopyAndZoom, ZoomedSizesAreTheWindowsSettings)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    w->setContentsChanged(false);
    ASSERT_TRUE(w->ChangeFontSize(0, 120));
    ASSERT_TRUE(w->ChangeFontSize(1, -120));
    const QString text = w->RetrieveSettings(true, true);
    EXPECT_TRUE(text.contains("TextFontSize = 13")) << text.toStdString();
    EXPECT_TRUE(text.contains("HexFontSize = 11")) << text.toStdString();
    // Up to the last rung and down to the first: the ends hold.
    for (int i = 0; i < 30; ++i)
        w->ChangeFontSize(0, 1);
    EXPECT_EQ(w->TextFontSize, 144);
    EXPECT_FALSE(w->ChangeFontSize(0, 1));
    for (int i = 0; i < 30; ++i)
        w->ChangeFontSize(0, -1);
    EXPECT_EQ(w->TextFontSize, 8);
    EXPECT_FALSE(w->ChangeFontSize(0, -1));
}

} // namespace
