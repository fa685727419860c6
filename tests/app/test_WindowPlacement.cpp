// Where windows go: wholly inside the available area; a cascade wraps to the top left.
#include "common/WindowPlacement.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

const QRect Area(0, 30, 1280, 770); // a 1280x800 screen less a 30-pixel panel at the top

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

TEST(WindowPlacement, AFrameIsMovedAndShrunkIntoTheArea)
{
    const struct
    {
        QRect frame, expected;
    } cases[] = {
        {{100, 100, 640, 480}, {100, 100, 640, 480}}, // inside: stays
        {{960, 535, 640, 480}, {640, 320, 640, 480}}, // past the right and the bottom
        {{-50, 0, 640, 480}, {0, 30, 640, 480}},      // past the left and under the panel
        {{1279, 799, 10, 10}, {1270, 790, 10, 10}},   // its last pixel
        {{200, 100, 2000, 900}, {0, 30, 1280, 770}},  // larger than the area
        {{0, 30, 1280, 770}, {0, 30, 1280, 770}},     // exactly the area
    };
    for (const auto &c : cases) {
        const QRect got = WindowPlacement::inside(c.frame, Area);
        EXPECT_EQ(got, c.expected) << c.frame.x() << "," << c.frame.y();
        EXPECT_TRUE(Area.contains(got));
    }
}

TEST(WindowPlacement, ACascadeStepsDownAndWrapsToTheTopLeft)
{
    const QSize frame(704, 580);
    QPoint at = Area.topLeft();
    std::vector<QPoint> places{at};
    for (int i = 0; i < 12; ++i) {
        at = WindowPlacement::cascade(at, frame, Area);
        places.push_back(at);
        EXPECT_TRUE(Area.contains(QRect(at, frame))) << i;
    }
    EXPECT_EQ(places[1], Area.topLeft() + QPoint(22, 22));
    // 770 - 580 leaves room for 8 steps of 22 down; the ninth goes back to the top left.
    EXPECT_EQ(places[8], Area.topLeft() + QPoint(176, 176));
    EXPECT_EQ(places[9], Area.topLeft());
    EXPECT_EQ(places[10], Area.topLeft() + QPoint(22, 22));
    // A place outside the area, such as a screen that is gone, starts again at the top left.
    EXPECT_EQ(WindowPlacement::cascade(QPoint(5000, 5000), frame, Area), Area.topLeft());
    EXPECT_EQ(WindowPlacement::cascade(Area.topLeft(), QSize(2000, 2000), Area), Area.topLeft());
}

TEST(WindowPlacement, PlacingAndCentringKeepTheFrameOnTheScreen)
{
    // As the application does: the frame, known once a window is shown, is kept inside too.
    WindowPlacement::watchApplication(QCoreApplication::instance());
    const QRect area = screenArea();
    QMainWindow window;
    window.resize(640, 480);
    WindowPlacement::placeAt(&window, area.bottomRight() - QPoint(100, 100));
    window.show();
    EXPECT_TRUE(area.contains(window.frameGeometry()));

    QMainWindow big;
    big.resize(area.width() + 300, area.height() + 300);
    WindowPlacement::centreOver(&big, &window);
    big.show();
    EXPECT_TRUE(area.contains(big.frameGeometry()));
}

TEST(WindowPlacement, AWindowShownPastTheEdgeComesBackInside)
{
    WindowPlacement::watchApplication(QCoreApplication::instance());
    const QRect area = screenArea();
    QMainWindow window;
    window.resize(400, 300);
    window.move(area.right() - 100, area.top() + 10);
    window.show();
    QDialog dialog(&window);
    dialog.resize(500, 400);
    dialog.move(area.right() - 50, area.bottom() - 50);
    dialog.show();
    EXPECT_TRUE(area.contains(window.frameGeometry()));
    EXPECT_TRUE(area.contains(dialog.frameGeometry()));
}

TEST(WindowPlacement, AMaximizedWindowIsLeftToTheWindowManager)
{
    WindowPlacement::watchApplication(QCoreApplication::instance());
    QMainWindow window;
    window.showMaximized();
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(window.windowState(), Qt::WindowMaximized);
}
