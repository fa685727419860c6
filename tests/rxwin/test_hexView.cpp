/*
 * Tests the hex view in two layers. The static functions that format rows and work out how many
 * bytes fit are checked on plain values, without a widget. The fixture then shows a real view of
 * 200 bytes and sends it mouse events, turning byte indexes into pixel positions by the same row
 * layout, and reads back the selection as a pair of first and last index.
 */
#include "terminal/HexView.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(HexView, RowTextsFollowTheRowFormat)
{
    const QByteArray letters("ABCDEFGHIJKLMNOPQRST");
    // A full row ends without a space, 16 * 2 digits + 15 gaps = 47 characters, while the short
    // row below keeps the space after its last pair.
    EXPECT_EQ(HexView::hexText(letters.left(16), 16),
              "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50");
    EXPECT_EQ(HexView::hexText(letters.mid(16), 16), "51 52 53 54 ");
    EXPECT_EQ(HexView::charText(letters.mid(16), QLatin1Char('.')), "QRST");
    EXPECT_EQ(HexView::hexText("\x0d\x0a\x1b\x20\xff", 16), "0D 0A 1B 20 FF ");
    EXPECT_EQ(HexView::charText("\x0d\x0a\x1b\x20", QLatin1Char('.')), "... ");
    EXPECT_EQ(HexView::hexText("ab", 0), "6162"); // no room: one row without spaces
}

// One visible character per byte: a lone byte above 127 is no UTF-8, so it is shown as its
// Latin-1 character, and the codes without a glyph as the placeholder.
TEST(HexView, CharacterColumnShowsEveryByteAsOneVisibleCharacter)
{
    QByteArray all;
    // Each byte sits at the index equal to its value, so position b of the shown text can be
    // compared with b itself.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString shown = HexView::charText(all, QLatin1Char('.'));
    ASSERT_EQ(shown.size(), 256);
    for (int b = 0; b < 256; ++b) {
        const bool control = b < 32 || (b >= 0x7F && b <= 0x9F);
        EXPECT_EQ(shown.at(b), control ? QChar(u'.') : QChar(char16_t(b))) << b;
        EXPECT_TRUE(shown.at(b).isPrint() || b == 0xAD) << b; // soft hyphen prints as a hyphen
    }
}

TEST(HexView, BytesFittingTheColumns)
{
    // A row of n pairs needs 3 * n - 1 hex cells: 47 cells hold 16, 2 hold one and 1 holds none.
    // The narrower column decides, as with 10 character cells, and the last case expects a cap of
    // 1001 although 5000 cells would hold more.
    struct Case
    {
        int hexCells, charCells, expected;
    };
    for (const Case &c :
         {Case{47, 16, 16}, Case{47, 10, 10}, Case{1, 5, 0}, Case{2, 5, 1}, Case{5000, 5000, 1001}})
        EXPECT_EQ(HexView::bytesFitting(c.hexCells, c.charCells), c.expected)
            << c.hexCells << " " << c.charCells;
}

class HexViewWidget : public testing::Test
{
protected:
    void SetUp() override
    {
        view.resize(700, 300);
        view.show();
        view.setData(QByteArray(200, 'x'));
    }

    // A pair takes three cells, two digits and a space, after a margin of 5 pixels, so one cell in
    // is the border between its digits. With 16 bytes per row, index 35 is column 3 of row 2, at x
    // = 5 + 10 cells. Rows scrolled off the top give a negative y, so the index must be in sight.
    QPoint pairCentre(int index) const
    {
        const int n = view.bytesPerRow();
        const int cell = view.fontMetrics().horizontalAdvance(QLatin1Char('0'));
        const int row = index / n - view.verticalScrollBar()->value();
        return {5 + (index % n) * 3 * cell + cell, row * view.rowHeight() + view.rowHeight() / 2};
    }

    void click(int index, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, pairCentre(index));
        QTest::qWait(310); // apart from the next click
    }

    HexView view;
};

TEST_F(HexViewWidget, PaintsOnlyItsRowsAndScrollsToTheEnd)
{
    ASSERT_GT(view.bytesPerRow(), 0);
    // Rounded up, so a partly filled last row counts: at 16 bytes per row, 200 bytes make 13 rows.
    EXPECT_EQ(view.rowCount(), (200 + view.bytesPerRow() - 1) / view.bytesPerRow());
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
}

TEST_F(HexViewWidget, ClickAndShiftClickSelections)
{
    // The view starts scrolled to its end, where the first bytes may be out of reach of a click.
    view.verticalScrollBar()->setValue(0);
    click(5);
    // A second value of -1 means that a single byte is selected and no end is set yet.
    EXPECT_EQ(view.selection(), (std::array<int, 2>{5, -1}));
    click(9, Qt::ShiftModifier);
    EXPECT_EQ(view.selection(), (std::array<int, 2>{5, 9}));
    // A shift-click before the start of a range moves the start and keeps the end at 9.
    click(2, Qt::ShiftModifier);
    EXPECT_EQ(view.selection(), (std::array<int, 2>{2, 9}));
    click(5);
    click(2, Qt::ShiftModifier);
    // With only byte 5 selected, a shift-click before it makes 5 the end, so the pair stays in
    // order.
    EXPECT_EQ(view.selection(), (std::array<int, 2>{2, 5}));
}

TEST_F(HexViewWidget, ClickBetweenPairsClearsAndDoubleClickTakesTheRow)
{
    view.verticalScrollBar()->setValue(0);
    click(5);
    const int cell = view.fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // The centre is one cell into the pair, so another cell and a half lands in the middle of the
    // space, at 2.5 cells.
    const QPoint gap = pairCentre(5) + QPoint(cell + cell / 2, 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, gap);
    EXPECT_EQ(view.selection()[0], -1);
    QTest::qWait(310);
    const int n = view.bytesPerRow();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pairCentre(n + 3));
    // No wait between these two clicks, so they count as a double click; at 16 bytes per row, byte
    // 19 selects 16 to 31.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pairCentre(n + 3));
    EXPECT_EQ(view.selection(), (std::array<int, 2>{n, 2 * n - 1}));
}

TEST_F(HexViewWidget, DragMovesTheEndAndReleaseOrdersIt)
{
    view.verticalScrollBar()->setValue(0);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, pairCentre(8));
    QTest::mouseMove(view.viewport(), pairCentre(3));
    // Built by hand to state that the left button is held during the move while no button changes,
    // as in a real drag.
    QMouseEvent move(QEvent::MouseMove, pairCentre(3), view.viewport()->mapToGlobal(pairCentre(3)),
                     Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view.viewport(), &move);
    // While dragging, the pressed byte stays first even when the pointer is before it; the release
    // puts the two in order.
    EXPECT_EQ(view.selection(), (std::array<int, 2>{8, 3}));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, pairCentre(3));
    EXPECT_EQ(view.selection(), (std::array<int, 2>{3, 8}));
}

} // namespace
