#pragma once

#include <array>
#include <utility>

// What the hex view shows of the receive buffer besides the bytes: how many bytes a row holds,
// the widths of its two columns and the byte range clicked or selected (-1 for none; a range
// may run backwards, an end of -1 is a single byte).
class HexViewState
{
public:
    // Bytes per row of a hex capture, whatever the view shows.
    int HexBytesPerLine() const { return mBytesPerLine; }
    int numHexChars() const { return mBytesPerRow; }
    void setNumHexChars(int bytes) { mBytesPerRow = bytes; }

    const std::array<double, 2> &HexColumnWidths() const { return mWidths; }
    void setHexColumnWidths(const std::array<double, 2> &widths) { mWidths = widths; }
    // Where the hex list keeps the widths it is dragged to.
    std::array<double, 2> *columnWidthStore() { return &mWidths; }

    const std::array<int, 2> &HexCharClicked() const { return mClicked; }
    void setHexCharClicked(const std::array<int, 2> &range) { mClicked = range; }
    // Where the hex list writes what is clicked and dragged over.
    std::array<int, 2> *selectionStore() { return &mClicked; }
    bool hasSelection() const { return mClicked[0] >= 0; }
    void clearSelection() { mClicked = {-1, -1}; }
    // The first and the last selected byte, in order; {-1, -1} without a selection.
    std::pair<int, int> selectedRange() const;

private:
    int mBytesPerLine = 16;
    int mBytesPerRow = 16;
    std::array<double, 2> mWidths{};
    std::array<int, 2> mClicked{};
};
