/*
 * Checks how two clicked bytes become a selection: the ends are put in order, a missing second end
 * (-1) repeats the first, and a missing first end selects nothing, given as -1, -1.
 */
#include "terminal/HexViewState.h"

#include <gtest/gtest.h>

namespace {

TEST(HexViewState, TheSelectedRangeRunsFromTheFirstToTheLastByte)
{
    const struct
    {
        std::array<int, 2> clicked;
        std::pair<int, int> range;
        bool selected;
    } cases[] = {
        {{4, 9}, {4, 9}, true},
        {{9, 4}, {4, 9}, true},  // dragged backwards
        {{7, -1}, {7, 7}, true}, // a single byte
        {{-1, -1}, {-1, -1}, false},
        {{-1, 3}, {-1, -1}, false}, // an end without a start selects nothing
    };
    for (const auto &c : cases) {
        HexViewState hex;
        hex.setHexCharClicked(c.clicked);
        EXPECT_EQ(hex.selectedRange(), c.range) << c.clicked[0] << "," << c.clicked[1];
        EXPECT_EQ(hex.hasSelection(), c.selected) << c.clicked[0] << "," << c.clicked[1];
    }
}

TEST(HexViewState, TheListWritesThroughItsStores)
{
    // The stores point into the state, so what is written through them shows in the getters
    // without a setter.
    HexViewState hex;
    *hex.selectionStore() = {2, 5};
    EXPECT_EQ(hex.selectedRange(), std::make_pair(2, 5));
    hex.clearSelection();
    EXPECT_FALSE(hex.hasSelection());
    *hex.columnWidthStore() = {300.5, 100.25};
    EXPECT_EQ(hex.HexColumnWidths(), (std::array<double, 2>{300.5, 100.25}));
}

} // namespace
