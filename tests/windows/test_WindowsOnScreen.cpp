// Every window the program places lies wholly inside the available area of its screen.
#include "TerminalFactory.h"

#include "app/App.h"
#include "terminal/window/winTerm.h"
#include "windows/AboutWindow.h"
#include "windows/WinPrefs.h"
#include "windows/winHelp.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The available area leaves out space the desktop reserves, such as panels, so it can be smaller
// than the screen.
QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

TEST(WindowsOnScreen, NewTerminalWindowsCascadeAndWrapToTheTopLeft)
{
    TerminalFactory factory;
    const QRect area = screenArea();
    std::vector<winTerm *> windows;
    // Eight windows must be enough to reach the edge, since the checks below need a wrap; on a
    // much larger screen they would fail.
    for (int i = 0; i < 8; ++i) {
        windows.push_back(factory.open());
        EXPECT_TRUE(area.contains(windows.back()->frameGeometry())) << i;
    }
    // Each window steps away from the one before it until the next step would leave the
    // screen; then the cascade starts again at the top left.
    // After a wrap the next window is one step down and to the right.
    const auto first = std::find_if(windows.begin(), windows.end() - 1,
                                    [&](winTerm *w) { return w->pos() == area.topLeft(); });
    // The search leaves out the last window, so a match always has a successor to compare with.
    ASSERT_NE(first, windows.end() - 1);
    EXPECT_EQ((*(first + 1))->pos(), area.topLeft() + QPoint(22, 22));
    int wraps = 0;
    // Starts at the second window, so a first one that happens to open at the top left does not
    // count as a wrap.
    for (size_t i = 1; i < windows.size(); ++i) {
        const QPoint before = windows[i - 1]->pos();
        const QPoint now = windows[i]->pos();
        if (now == area.topLeft()) {
            ++wraps;
            continue;
        }
        EXPECT_GT(now.x(), before.x()) << i;
        EXPECT_GT(now.y(), before.y()) << i;
    }
    EXPECT_GE(wraps, 1);
}

TEST(WindowsOnScreen, TheHelpWindowStoredNearTheCornerIsShownWhole)
{
    TerminalFactory factory;
    const QRect area = screenArea();
    // The order is top, left, width, height. Taken literally, about 100 pixels of the window would
    // be on the screen each way.
    factory.app().Pref_WinHelp = {area.bottom() - 100, area.right() - 100, 640, 480};
    winHelp::Show(QString());
    winHelp *help = winHelp::instance();
    EXPECT_TRUE(area.contains(help->frameGeometry()));
    // The window must be moved into view, not shrunk to fit.
    EXPECT_EQ(help->size(), QSize(640, 480));
    help->close();
    // Deletes the closed window while the factory and its App still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(WindowsOnScreen, TheHelpWindowOverAWindowInTheCornerIsShownWhole)
{
    TerminalFactory factory;
    const QRect area = screenArea();
    winTerm *w = factory.open();
    w->resize(300, 200);
    // Leaves the 300 by 200 window about ten pixels from the right and bottom edges: it fits, but
    // a larger window placed over it might not.
    w->move(area.right() - 310, area.bottom() - 210);
    w->activateWindow();
    winHelp::Show(QString());
    winHelp *help = winHelp::instance();
    EXPECT_TRUE(area.contains(help->frameGeometry()));
    help->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(WindowsOnScreen, PreferencesAndAboutAreShownWhole)
{
    TerminalFactory factory;
    const QRect area = screenArea();
    WinPrefs *prefs = WinPrefs::instance();
    // Moved before it is shown, so ShowWindow() itself has to bring the window back from the
    // corner.
    prefs->move(area.right() - 50, area.bottom() - 50);
    prefs->ShowWindow();
    EXPECT_TRUE(area.contains(prefs->frameGeometry()));
    prefs->close();
    AboutWindow::instance()->Show(false);
    EXPECT_TRUE(area.contains(AboutWindow::instance()->frameGeometry()));
    AboutWindow::instance()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
