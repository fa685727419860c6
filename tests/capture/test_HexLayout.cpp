/*
 * Checks how points, data indices and selections correspond in the hex view. The first test gives
 * byteAtX plain numbers and needs no window; the second sends points in a shown list through
 * ConvertListBoxPosToDataIndex, which also takes the row into account. The last sets selections by
 * index and reads them back as bytes and as a text cursor.
 */
#include "RxMoreWindow.h"

#include "controls/NewEditField.h"
#include "terminal/HexView.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/winTerm.h"

#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

TEST(HexLayout, TheByteUnderAPointOfARow)
{
    // A pair takes three cells, two digits and a blank: pair k starts at cell 3k and its blank is
    // cell 3k + 2. So 9 * c is the start of pair 3, and 8 * c + 1 lies in the blank after pair 2.
    const double c = 7; // one character cell
    const struct
    {
        const char *name;
        double x;
        int inRow;
        // A full row of 16 ends with its last digit, at 16 * 3 - 1 = 47 cells, so a point beyond
        // is outside even with the blank included. A short row still has the blank of its last
        // pair.
        bool full;
        int column;
        bool wide;
        int expected;
    } cases[] = {
        {"first digit", 0, 16, true, 0, false, 0},
        {"second digit", 2 * c - 1, 16, true, 0, false, 0},
        {"blank after a pair", 2 * c + 1, 16, true, 0, false, -1},
        {"the blank with includeBlank", 2 * c + 1, 16, true, 0, true, 0},
        {"blank after the third pair", 8 * c + 1, 16, true, 0, false, -1},
        {"the same with includeBlank", 8 * c + 1, 16, true, 0, true, 2},
        {"fourth pair", 9 * c, 16, true, 0, false, 3},
        {"right of a full row's last pair", 47 * c + 1, 16, true, 0, true, -1},
        {"a short row keeps the blank of its last pair", 8 * c + 1, 3, false, 0, true, 2},
        {"right of a short row", 9 * c, 3, false, 0, true, -1},
        {"character column, fifth character", 4 * c + 1, 16, true, 1, false, 4},
        {"right of the characters", 16 * c, 16, true, 1, false, -1},
        {"left of the text", -1, 16, true, 0, true, -1},
    };
    for (const auto &t : cases)
        EXPECT_EQ(HexView::byteAtX(t.x, c, t.inRow, t.full, t.column, t.wide), t.expected)
            << t.name;
}

TEST(HexLayout, ClicksInTheListGiveDataIndices)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    w->resize(900, 600);
    w->show();
    t.receive(QByteArray(40, 'a'));
    w->SwitchViewerMode(1);
    HexView *list = w->listData();
    const int n = list->bytesPerRow();
    // The points below aim at the third pair, which a row must be long enough to hold.
    ASSERT_GT(n, 2);
    const double cell = list->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int rowY = list->rowHeight() + list->rowHeight() / 2; // in row 1
    // The text starts 5 pixels in, and one more pixel puts the point inside the ninth cell. In row
    // 1 the third pair is data index n + 2.
    const int blank = 5 + int(8 * cell) + 1;                    // after the third pair
    list->verticalScrollBar()->setValue(0);
    EXPECT_EQ(w->dataViews().ConvertListBoxPosToDataIndex(list, blank, rowY, false), -1);
    EXPECT_EQ(w->dataViews().ConvertListBoxPosToDataIndex(list, blank, rowY, true), n + 2);
    const int charX = list->hexColumnWidth() + 5 + int(4 * cell) + 1;
    EXPECT_EQ(
        w->dataViews().ConvertListBoxPosToDataIndex(list, charX, list->rowHeight() / 2, false), 4);
    // Row 50 is far below the 40 bytes received, so the point belongs to no byte.
    EXPECT_EQ(w->dataViews().ConvertListBoxPosToDataIndex(list, 10, 50 * list->rowHeight(), true),
              -1);
}

TEST(HexLayout, SelectionsAndTheBytesTheyHold)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    t.receive("0123456789abcdef");
    // The ends may come in either order and both are included: 9 and 5 select bytes 5 to 9.
    w->dataViews().ApplySelection(9, 5);
    EXPECT_EQ(w->dataViews().GetHexSelection(), "56789");
    // A second end of -1 selects the one byte at the first.
    w->dataViews().ApplySelection(3, -1);
    EXPECT_EQ(w->dataViews().GetHexSelection(), "3");
    // An end past the data is cut to the last byte, here 15.
    w->dataViews().ApplySelection(14, 40);
    EXPECT_EQ(w->dataViews().GetHexSelection(), "ef");
    // In the plain view the same numbers are character positions.
    w->dataViews().ApplySelection(5, 9);
    QTextCursor c = w->dataViews().txtData()->textCursor();
    EXPECT_EQ(c.selectionStart(), 5);
    EXPECT_EQ(c.selectionEnd(), 10);
    // Two times -1 removes the selection in both views, while the text cursor stays where the old
    // selection ended.
    w->dataViews().ApplySelection(-1, -1);
    EXPECT_FALSE(w->dataViews().txtData()->textCursor().hasSelection());
    EXPECT_EQ(w->dataViews().txtData()->textCursor().position(), 10);
    EXPECT_EQ(w->dataViews().hexView().HexCharClicked(), (std::array<int, 2>{-1, -1}));
}

} // namespace
