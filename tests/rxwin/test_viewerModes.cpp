/*
 * Drives a receive window through its viewer modes and checks what each view shows and what
 * becomes of the selection. Bytes go in through Receive(), or straight to DisplayRaster() for the
 * drawn picture, and SwitchViewerMode() chooses the view. Results are read back from the widgets,
 * from the hex view's pair of selected positions, which the plain view shares, and from the pixels
 * of the raster image.
 */
#include "ReceiveWindowHarness.h"

#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "terminal/HexView.h"
#include "terminal/window/ReceiveState.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/winTerm.h"

#include <QColor>
#include <QImage>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

TEST(ViewerModes, SelectionCarriesOnlyWhileTextMatchesTheBuffer)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->receive().Receive("0123456789abcdefghijklmnop");
    w->SwitchViewerMode(1);
    EXPECT_TRUE(w->listData()->isVisible());
    EXPECT_EQ(w->listData()->data(), QByteArray("0123456789abcdefghijklmnop"));
    // Both positions are inclusive: 10 is 'a' and 20 is 'k', so the plain view has to select
    // eleven characters.
    w->dataViews().hexView().setHexCharClicked({10, 20});
    w->SwitchViewerMode(0);
    EXPECT_EQ(w->dataViews().txtData()->textCursor().selectedText(), "abcdefghijk");
    EXPECT_EQ(w->dataViews().hexView().HexCharClicked(), (std::array<int, 2>{10, 20}));

    w->SwitchViewerMode(1);
    // A real selection is set first, so that the {-1, -1} expected below can only come from the
    // switch dropping it.
    w->dataViews().hexView().setHexCharClicked({1, 2});
    w->receive().Receive("more"); // the plain text no longer matches the buffer
    w->SwitchViewerMode(0);
    EXPECT_EQ(w->dataViews().hexView().HexCharClicked(), (std::array<int, 2>{-1, -1}));
    EXPECT_FALSE(w->dataViews().txtData()->textCursor().hasSelection());
}

TEST(ViewerModes, OutOfRangeModesShowThePlainViewAndSwitchesUnpause)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    // One mode above the range and one below it. Each pass starts paused in mode 1, so falling
    // back to mode 0 and ending the pause both show as changes.
    for (int mode : {7, -1}) {
        w->SwitchViewerMode(1);
        w->setPauseDisplay(true);
        w->SwitchViewerMode(mode);
        EXPECT_EQ(w->core().settings().view.ViewerMode, 0);
        EXPECT_TRUE(w->dataViews().txtData()->isVisible());
        EXPECT_FALSE(w->listData()->isVisible());
        EXPECT_FALSE(w->PauseDisplay());
    }
    // The window is already in mode 0 here, so switching to the same mode again must still pick
    // the widget that fits the wrap setting.
    w->core().settings().view.WrapPlainText = false;
    w->SwitchViewerMode(0);
    EXPECT_TRUE(w->txtDataNoWrap()->isVisible());
    EXPECT_FALSE(w->txtDataWrap()->isVisible());
}

TEST(ViewerModes, OverflowMovesTheSelectionBack)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->core().RXBuffer()->SetSize(20);
    w->SwitchViewerMode(1);
    w->receive().Receive(QByteArray(20, 'x'));
    w->dataViews().hexView().setHexCharClicked({10, 18});
    w->receive().Receive(QByteArray(15, 'y'));
    // 20 + 15 bytes exceed the size of 20 by 15. The end moves from 18 to 3, while the start would
    // be 10 - 15 = -5 and is held at -1.
    EXPECT_EQ(w->dataViews().hexView().HexCharClicked(), (std::array<int, 2>{-1, 3}));
    // The overflow count must be back at zero once the selection has moved, or the same dropped
    // bytes could be counted twice.
    EXPECT_EQ(w->core().RXBuffer()->Overflow(), 0);
}

// In the plain view the selected text stays the same text while the buffer drops its oldest bytes.
TEST(ViewerModes, OverflowShiftsThePlainSelectionWithTheText)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->ApplySettings(QStringLiteral("RXBufferSize = 20"));
    w->SwitchViewerMode(0);
    w->receive().Receive("0123456789abcdefghij");
    w->dataViews().ApplySelection(10, 14);
    ASSERT_EQ(w->dataViews().txtData()->textCursor().selectedText(), "abcde");
    w->receive().Receive("KLMNOP"); // six bytes dropped from the front
    // Both ends move by the six dropped bytes: 10 to 4 and 14 to 8.
    EXPECT_EQ(w->dataViews().hexView().HexCharClicked(), (std::array<int, 2>{4, 8}));
    EXPECT_EQ(w->dataViews().txtData()->textCursor().selectedText(), "abcde");
    // Ten more bytes would put the ends at 4 - 10 = -6 and 8 - 10 = -2, both before the start of
    // the buffer.
    w->receive().Receive("0123456789"); // the selection's bytes are gone: no selection
    EXPECT_FALSE(w->dataViews().txtData()->textCursor().hasSelection());
}

TEST(ViewerModes, RasterDrawsTheNewestLines)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->resize(700, 480);
    w->core().settings().view.TextBackgroundColor = QColor(255, 255, 255);
    w->core().settings().view.TextFontColor = QColor(0, 0, 0);
    w->SwitchViewerMode(3);
    QByteArray lines;
    for (int i = 0; i < 100; ++i)
        lines += "line " + QByteArray::number(i) + "\n";
    w->receive().Receive(lines);
    // A reference, not a copy: the later DisplayRaster() call is seen through it, and inked()
    // counts the pixels of the new picture.
    const QImage &picture = w->receive().receiveState().pData;
    ASSERT_FALSE(picture.isNull());
    // The picture is measured in device pixels, so the widget's logical width is multiplied by the
    // screen's scale.
    EXPECT_EQ(picture.width(), int(w->cvData()->width() * w->cvData()->devicePixelRatioF()));
    EXPECT_EQ(picture.pixelColor(picture.width() - 1, 0), QColor(255, 255, 255));
    // Counts every pixel that differs from the white background, so blended edges of letters count
    // as ink too.
    const auto inked = [&picture] {
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                count += picture.pixelColor(x, y) != QColor(255, 255, 255);
        return count;
    };
    EXPECT_GT(inked(), 0);
    w->dataViews().DisplayRaster(QByteArray()); // empty data: a blank picture
    EXPECT_EQ(inked(), 0);
    // Wrapping has to be on for the tiny canvas to matter: a line width that holds no character
    // must still leave a picture behind.
    w->core().settings().view.WrapPlainText = true;
    w->cvData()->resize(1, 1); // too narrow for one character
    w->dataViews().DisplayRaster("a long line that cannot wrap");
    EXPECT_FALSE(w->receive().receiveState().pData.isNull());
}

// A stored font the machine lacks draws in the fixed-width font, and wrapped lines of narrow and
// wide letters alike reach across the whole canvas.
TEST(ViewerModes, RasterOfAMissingFontIsFixedWidthAndWrapsAtTheCanvasEdge)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->resize(700, 480);
    w->core().settings().view.TextFont = QStringLiteral("Monaco");
    w->core().settings().view.TextBackgroundColor = QColor(255, 255, 255);
    w->core().settings().view.TextFontColor = QColor(0, 0, 0);
    w->core().settings().view.WrapPlainText = true;
    w->SwitchViewerMode(3);
    // The narrowest and the widest letters: in a fixed-width font both fill a line equally, while
    // in a proportional one their widths would differ widely.
    for (char letter : {'i', 'W'}) {
        w->dataViews().DisplayRaster(QByteArray(3000, letter));
        const QImage &picture = w->receive().receiveState().pData;
        int right = 0;
        // Finds the rightmost inked column. Each row starts at the best column so far, since
        // nothing left of it could raise the result.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = right; x < picture.width(); ++x)
                if (picture.pixelColor(x, y) != QColor(255, 255, 255))
                    right = x;
        const qreal scale = w->cvData()->devicePixelRatioF();
        // The text area leaves out ten logical pixels of the width, and the checks below start it
        // five from the left. A canvas 690 wide at scale 1 gives 680, so the ink must end between
        // 617 and 687.
        const int textWidth = int((w->cvData()->width() - 10) * scale);
        EXPECT_GT(right, int(5 * scale) + textWidth * 9 / 10) << letter;
        EXPECT_LT(right, int(5 * scale) + textWidth + 2) << letter;
    }
}

} // namespace
