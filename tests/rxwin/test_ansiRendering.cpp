/*
 * Feeds colour sequences straight into a window's receive path, bypassing the pty, and searches a
 * picture of the window for exact palette colours. The palette is generated before anything is
 * received, and the expected colours come from that same table, so the test spells out no colour
 * values.
 */
#include "ReceiveWindowHarness.h"

#include "app/App.h"
#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/winTerm.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// What `ls --color=always` writes for a folder, a program and a link, and a 256-colour chart.
QByteArray colouredSample()
{
    QByteArray out = "\x1b[0m\x1b[01;34mfolder\x1b[0m  \x1b[01;32mprogram\x1b[0m  "
                     "\x1b[01;36mlink\x1b[0m  plain\n\x1b[3mitalic\x1b[0m \x1b[4munder\x1b[0m\n";
    // One # per palette index, 32 to a row, makes 8 rows; index 196 is the fifth in the seventh
    // row (6 * 32 + 4).
    for (int i = 0; i < 256; ++i) {
        out += "\x1b[38;5;" + QByteArray::number(i) + "m#";
        if (i % 32 == 31)
            out += "\x1b[0m\n";
    }
    // Index 999 lies outside the chart's 0 to 255; the text after it must still reach the view.
    return out + "\x1b[38;5;999mbad index\x1b[0m\n";
}

bool holdsColour(const QImage &image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

TEST(AnsiRendering, ColoursReachTheScreen)
{
    ReceiveWindowHarness h;
    h.factory().app().GenerateANSIcolors();
    winTerm *w = h.window();
    w->resize(900, 500);
    w->core().settings().rules.HandleANSIFormatting = true;
    QFont font = w->dataViews().txtData()->font();
    // Only an exact colour match counts, and thick strokes leave unblended pixels inside their
    // smoothed edges.
    font.setPointSize(16);
    font.setBold(true);
    w->dataViews().txtData()->setFont(font);
    w->receive().Receive(colouredSample());
    EXPECT_TRUE(h.shownText().contains("bad index"));
    // The folder name is on the first line, so the picture has to show the top.
    w->dataViews().txtData()->verticalScrollBar()->setValue(0);
    const QImage shot = w->grab().toImage();
    shot.save(QDir::temp().filePath("brenvale-ansi.png"));
    const QList<QColor> &palette = h.factory().app().ANSIcolors;
    // Bold blue folder names use the bright blue of the table; the 256 chart its last rows.
    EXPECT_TRUE(holdsColour(shot, palette.at(4)) || holdsColour(shot, palette.at(12)));
    EXPECT_TRUE(holdsColour(shot, palette.at(196)));
}

} // namespace
