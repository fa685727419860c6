/*
 * Checks the 256-entry colour table that App builds, at chosen entries and by the rule for entries
 * 16 to 231, and that building it again does not lengthen it.
 */
#include "app/App.h"

#include <gtest/gtest.h>

TEST(AnsiPalette, SpotValuesAndRules)
{
    App app;
    app.GenerateANSIcolors();
    ASSERT_EQ(app.ANSIcolors.size(), 256);
    const QList<QPair<int, QRgb>> spots = {
        {0, 0x000000},   {1, 0x800000},   {7, 0xC0C0C0},   {8, 0x808080},   {15, 0xFFFFFF},
        {16, 0x000000},  {21, 0x0000FF},  {22, 0x005F00},  {196, 0xFF0000}, {231, 0xFFFFFF},
        {232, 0x080808}, {243, 0x767676}, {255, 0xEEEEEE},
    };
    // The mask drops the alpha byte, which rgb() sets to 0xFF.
    for (const auto &spot : spots)
        EXPECT_EQ(app.ANSIcolors.at(spot.first).rgb() & 0xFFFFFF, spot.second) << spot.first;
    const int levels[6] = {0, 95, 135, 175, 215, 255};
    for (int i = 16; i < 232; ++i) {
        // Three base-6 digits, red first: entry 196 gives 180, digits 5, 0, 0.
        const int n = i - 16;
        EXPECT_EQ(app.ANSIcolors.at(i), QColor(levels[n / 36], levels[n / 6 % 6], levels[n % 6]));
    }
    app.GenerateANSIcolors();
    EXPECT_EQ(app.ANSIcolors.size(), 256);
}
