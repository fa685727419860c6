/*
 * Opens one window and grabs it in four pairs of content size and terminal mode, then checks one
 * pixel of the data view and one of the status bar. Each picture is saved as a PNG in the folder
 * that screenshotFolder picks. The window is reused, so a shot starts from the size and mode the
 * shot before it left.
 */
#include "TerminalFactory.h"

#include "core/TerminalCore.h"
#include "terminal/window/winTerm.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Pictures of a blank window go to BRENVALE_SCREENSHOT_DIR when set, else to a temporary folder.
QString screenshotFolder()
{
    return qEnvironmentVariable("BRENVALE_SCREENSHOT_DIR", QDir::tempPath());
}

} // namespace

TEST(winTermScreens, BlankWindowDrawsInBothModesAndSizes)
{
    TerminalFactory factory;
    winTerm *window = factory.open();
    // What the window adds around its central widget. Adding it to a wanted content size, such as
    // 700 by 480, makes the central widget come out at exactly that size.
    const QSize frame = window->size() - window->centralWidget()->size();
    struct Shot
    {
        const char *file;
        QSize content;
        int mode;
    };
    const Shot shots[] = {{"winterm_raw_700x480.png", {700, 480}, 0},
                          {"winterm_line_700x480.png", {700, 480}, 1},
                          {"winterm_raw_1000x640.png", {1000, 640}, 0},
                          {"winterm_line_420x260.png", {420, 260}, 1}};
    for (const Shot &shot : shots) {
        window->resize(shot.content + frame);
        window->core().settings().view.TerminalMode = shot.mode;
        window->SetTerminalMode(shot.mode);
        // Lets the event loop handle the resize and the mode change before the picture is taken.
        QTest::qWait(30);
        const QImage picture = window->grab().toImage();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(window->centralWidget()->size(), shot.content);
        // The data view is white and the status bar is not: the window is drawn, not blank.
        const QPoint inView(shot.content.width() / 2, frame.height() + 40);
        // Both points are in logical pixels, while the picture is in device pixels. At a ratio of
        // 2 the x of 350 is looked up at 700, hence the multiplication below.
        const QPoint inStatus(shot.content.width() / 2, window->height() - 5);
        EXPECT_EQ(picture.pixelColor(inView * picture.devicePixelRatio()), QColor(Qt::white));
        EXPECT_NE(picture.pixelColor(inStatus * picture.devicePixelRatio()), QColor(Qt::white));
        picture.save(screenshotFolder() + QLatin1Char('/') + QLatin1String(shot.file));
    }
}
