/*
 * Checks how window geometry is stored in the preferences, read back, taken from a window and
 * applied to one. WindowSettings lists Top before Left, then width and height, so a window at x
 * 30, y 40 gives {40, 30, ...}. Applying moves the window only when the saved corner lies in the
 * available area, and holds the size to the screen and, on request, to the window's own limits.
 */
#include "stores/PreferencesNew.h"

#include "DialogLog.h"
#include "TempConfigHome.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <limits>

using WindowSettings = PreferencesNew::WindowSettings;

TEST(WindowGeometry, StoredUnderFourKeysAndReadBack)
{
    TempConfigHome home;
    DialogLog dialogs;
    PreferencesNew pref{QStringLiteral("Brenvale")};
    const WindowSettings saved{10, 20, 300, 400};
    pref.PutWin("Pref_WinHelp", saved);
    // The keys are added Left first, unlike the order in the structure. Their spelling is part of
    // the file format: another spelling would no longer find geometry saved earlier.
    EXPECT_EQ(pref.keys(), QStringList({"Pref_WinHelp_Left", "Pref_WinHelp_Top",
                                        "Pref_WinHelp_Width", "Pref_WinHelp_Heigth"}));
    EXPECT_EQ(pref.GetWin("Pref_WinHelp"), saved);
    ASSERT_TRUE(pref.WriteFile());
    PreferencesNew again{QStringLiteral("Brenvale")};
    ASSERT_TRUE(again.ReadFile());
    EXPECT_EQ(again.GetWin("Pref_WinHelp"), saved);
}

TEST(WindowGeometry, NeverStoredGivesMinusOneAndAddsTheKeys)
{
    TempConfigHome home;
    PreferencesNew pref{QStringLiteral("Brenvale")};
    EXPECT_EQ(pref.GetWin("W"), WindowSettings({-1, -1, -1, -1}));
    // Reading is not free of effects: the four missing keys are now in the store, each with -1.
    EXPECT_EQ(pref.count(), 4);
    EXPECT_EQ(pref.Get("W_Heigth", 0).toLongLong(), -1);
    // Text that is not a number reads as -1, just like a value never stored.
    pref.Put("Bad_Left", "abc");
    EXPECT_EQ(pref.GetWin("Bad").Left, -1);
}

TEST(WindowGeometry, ApplyingTable)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        const char *name;
        WindowSettings saved;
        bool moves;
        QSize size;
    };
    // This is one past the last pixel, as QRect::right() is left + width - 1, so a corner here is
    // already outside and the window must stay put.
    const qint64 right = qint64(area.left()) + area.width();
    const QList<Case> cases = {
        {"inside", {area.top() + 5, area.left() + 7, 250, 260}, true, {250, 260}},
        {"corner on the right edge", {area.top() + 5, right, 250, 260}, false, {250, 260}},
        {"far away", {-50000, -50000, 250, 260}, false, {250, 260}},
        {"below minimum and above maximum", {area.top(), area.left(), 10, 5000}, true, {100, 600}},
        {"nothing stored", {-1, -1, -1, -1}, false, {100, 80}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setMinimumSize(100, 80);
        window.setMaximumSize(800, 600);
        // One pixel off the area's corner, this start differs from every saved position in the
        // table, so staying and moving can be told apart.
        window.move(area.left() + 1, area.top() + 1);
        const QPoint before = window.pos();
        PreferencesNew::ApplyWindowSettings(c.saved, &window, true);
        if (c.moves)
            EXPECT_EQ(window.pos(), QPoint(int(c.saved.Left), int(c.saved.Top)));
        else
            EXPECT_EQ(window.pos(), before);
        EXPECT_EQ(window.size(), c.size);
    }
}

TEST(WindowGeometry, TakenFromAWindow)
{
    QWidget window;
    window.move(30, 40);
    window.resize(320, 240);
    EXPECT_EQ(PreferencesNew::CreateWindowSettings(&window), WindowSettings({40, 30, 320, 240}));
}

// Stored sizes come from files: a window is never made larger than the screen it is on.
TEST(WindowGeometry, StoredSizeIsHeldToTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const qint64 huge = std::numeric_limits<int>::max();
    struct Case
    {
        const char *name;
        WindowSettings saved;
        bool limitSize;
        QSize size;
    };
    // The low 32 bits of 1 << 62 are all zero, so narrowing to int before limiting would give 0
    // instead of the screen's size. Negative sizes are raised to 1.
    const QList<Case> cases = {
        {"huge", {area.top(), area.left(), huge, huge}, true, area.size()},
        {"huge without the window's limits",
         {area.top(), area.left(), huge, huge},
         false,
         area.size()},
        {"beyond 64 bits of sense", {-1, -1, qint64(1) << 62, qint64(1) << 62}, true, area.size()},
        {"negative", {area.top(), area.left(), -500, -9}, false, {1, 1}},
        {"wider only", {area.top(), area.left(), huge, 200}, true, {area.width(), 200}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        PreferencesNew::ApplyWindowSettings(c.saved, &window, c.limitSize);
        EXPECT_EQ(window.size(), c.size);
    }
}
