/*
 * Applies a stored window position whose last two values are the largest 32-bit int, and checks
 * that the window stays within the screen and its minimum width.
 */
#include "ReceiveWindowHarness.h"

#include "terminal/window/winTerm.h"

#include <QScreen>

#include <gtest/gtest.h>

TEST(WindowGeometry, PositionFromASettingsFileStaysOnTheScreen)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->ApplySettings(QStringLiteral("WindowPosition = 0,0,2147483647,2147483647"));
    const QSize room = w->screen()->availableGeometry().size();
    EXPECT_LE(w->width(), room.width());
    EXPECT_LE(w->height(), room.height());
    EXPECT_GE(w->width(), w->minimumWidth());
}
