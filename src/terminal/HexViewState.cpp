/*
 * Normalises the stored selection into an ordered, inclusive pair: {9, 4} becomes {4, 9}.
 */
#include "terminal/HexViewState.h"

#include <algorithm>

std::pair<int, int> HexViewState::selectedRange() const
{
    const auto [start, end] = mClicked;
    if (start < 0)
        return {-1, -1};
    if (end < 0)
        return {start, start};
    return {std::min(start, end), std::max(start, end)};
}
