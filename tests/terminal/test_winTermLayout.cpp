/*
 * Checks where the parts of a terminal window lie, and what a mode switch or resize changes. The
 * parameterised tests run at four content sizes: each settles the window at its size, switches the
 * mode where needed, then reads geometry and compares it with the status area's top or the
 * content's edges. The row and resize tests open a window of their own and cover font changes,
 * repeated mode switches, kept content, pausing, redraws and size limits.
 */
#include "TerminalFactory.h"

#include "app/App.h"
#include "controls/LED.h"
#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"
#include "controls/ToolButtonCanvas.h"
#include "core/TerminalCore.h"
#include "terminal/ProgressWheel.h"
#include "terminal/window/winTerm.h"

#include "terminal/HexView.h"
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Geometry in the window's content area.
QRect placed(QWidget *control)
{
    // Qt gives geometry relative to the parent widget, so this is right only for controls whose
    // parent starts at the content area's origin. The status bar test maps through the parent
    // instead.
    return control->geometry();
}

int statusTop(winTerm *window)
{
    return placed(window->popStatus()).top();
}

QList<QWidget *> dataViews(winTerm *window)
{
    return {window->txtDataWrap(), window->txtDataNoWrap(), window->listData(), window->figData(),
            window->cvData()};
}

// Returns void because ASSERT_EQ needs it; a failure there ends only this helper, not the test
// that called it.
void settle(winTerm *window, QSize content)
{
    // resize() sets the whole window, so whatever surrounds the central widget is measured and
    // added to make the content exactly the size asked for.
    const QSize frame = window->size() - window->centralWidget()->size();
    window->resize(content + frame);
    QTest::qWait(1);
    // Applies any layout still pending, so that the geometry read next is current.
    window->centralWidget()->layout()->activate();
    ASSERT_EQ(window->centralWidget()->size(), content);
}

class winTermLayout : public ::testing::TestWithParam<QSize>
{
protected:
    // Must stay declared before window, whose initialiser calls it. Every test and size gets a
    // fresh fixture, so no mode or setting carries over.
    TerminalFactory factory;
    winTerm *window = factory.open();
};

} // namespace

TEST_P(winTermLayout, RawModeViewsEndAtTheStatusBar)
{
    settle(window, GetParam());
    window->SetTerminalMode(0);
    const int T = statusTop(window);
    // The status area is 54 high at every size: its top is 426 in a content height of 480, and 146
    // in one of 200.
    EXPECT_EQ(T, GetParam().height() - 54);
    for (QWidget *view : dataViews(window)) {
        SCOPED_TRACE(view->objectName().toStdString());
        EXPECT_EQ(placed(view).top(), 0);
        // QRect::bottom() is the last row inside the rectangle, so one more is the first row below
        // it: the view and the status area touch without gap or overlap. The same goes for right()
        // further down.
        EXPECT_EQ(placed(view).bottom() + 1, T);
        EXPECT_EQ(placed(view).width(), GetParam().width());
    }
    EXPECT_FALSE(window->txtLine()->isVisible());
    EXPECT_FALSE(window->btnHistory()->isVisible());
}

TEST_P(winTermLayout, LineModeRowSitsBetweenViewsAndStatusBar)
{
    settle(window, GetParam());
    window->SetTerminalMode(1);
    const int T = statusTop(window);
    const int R = window->inputRowHeight();
    EXPECT_GE(R, 22);
    const QRect line = placed(window->txtLine());
    const QRect history = placed(window->btnHistory());
    EXPECT_TRUE(window->txtLine()->isVisible());
    EXPECT_TRUE(window->btnHistory()->isVisible());
    EXPECT_EQ(line.left(), 0);
    // With a row of 22 at 700 x 480 the status area starts at 426, so the row starts at 404 and
    // the views must end there.
    EXPECT_EQ(line.top(), T - R);
    EXPECT_EQ(line.height(), R);
    EXPECT_EQ(history.left(), line.width());
    EXPECT_EQ(history.top(), line.top());
    EXPECT_EQ(history.height(), R);
    EXPECT_EQ(history.right() + 1, GetParam().width());
    for (QWidget *view : dataViews(window))
        EXPECT_EQ(placed(view).bottom() + 1, T - R) << view->objectName().toStdString();
}

TEST_P(winTermLayout, ChartScrollBarsFollowTheChart)
{
    settle(window, GetParam());
    window->SwitchViewerMode(2);
    for (int mode : {0, 1}) {
        window->SetTerminalMode(mode);
        const QRect chart = placed(window->figData());
        const QRect x = placed(window->figScrollX());
        const QRect y = placed(window->figScrollY());
        // The horizontal bar lies inside the chart's rectangle along its lower edge. The vertical
        // bar ends where that one starts, and the horizontal one ends where the vertical one
        // starts, so the corner between them belongs to neither.
        EXPECT_EQ(x.bottom(), chart.bottom()) << mode;
        EXPECT_EQ(x.left(), chart.left());
        EXPECT_EQ(y.bottom() + 1, x.top());
        EXPECT_EQ(y.top(), chart.top());
        EXPECT_EQ(y.right() + 1, GetParam().width());
        EXPECT_EQ(x.right() + 1, y.left());
    }
}

TEST_P(winTermLayout, StatusBarKeepsItsDistanceToTheRightEdge)
{
    settle(window, GetParam());
    const int width = GetParam().width();
    const int bottom = GetParam().height();
    // Design positions at 700 x 480, measured from the right and bottom edges.
    struct Anchored
    {
        QWidget *control;
        int left;
        int top;
    };
    // Only the distances to the right and bottom edges count. A control at 470, 435 is 230 from
    // the right and 45 from the bottom, so in a content of 1024 x 700 it belongs at 794, 655.
    const Anchored anchored[] = {
        {window->LEDTX(), 470, 435},      {window->labTX(), 491, 435},
        {window->LEDStat(0), 526, 435},   {window->labLineStat(0), 547, 435},
        {window->LEDStat(2), 582, 435},   {window->labLineStat(2), 603, 435},
        {window->LEDStat(4), 638, 435},   {window->labLineStat(4), 659, 435},
        {window->LEDRX(), 470, 453},      {window->labRX(), 491, 453},
        {window->LEDStat(1), 526, 453},   {window->labLineStat(1), 547, 453},
        {window->LEDStat(3), 582, 453},   {window->labLineStat(3), 603, 453},
        {window->LEDStat(5), 638, 453},   {window->labLineStat(5), 659, 453},
        {window->labStatus(2), 355, 435}, {window->wheelStatus(), 441, 453},
    };
    for (const Anchored &a : anchored) {
        SCOPED_TRACE(a.control->objectName().toStdString());
        // Moves the rectangle from the parent's coordinates into the content area's, so controls
        // nested in another widget compare like direct children.
        const QRect at = a.control->geometry().translated(
            a.control->parentWidget()->mapTo(window->centralWidget(), QPoint(0, 0)));
        EXPECT_EQ(width - at.left(), 700 - a.left);
        EXPECT_EQ(bottom - at.top(), 480 - a.top);
    }
    EXPECT_EQ(placed(window->popStatus()), QRect(0, bottom - 54, 30, 54));
    const QRect port = window->labStatus(0)->geometry();
    const QRect status = window->labStatus(1)->geometry();
    // The labels take up the change in width and stop at zero. At 520 they are 144 and 225 wide;
    // at 300 the first would be -76 and becomes 0, while the second keeps 5.
    EXPECT_EQ(port.width(), qMax(0, width - 700 + 324));
    EXPECT_EQ(status.width(), qMax(0, width - 700 + 405));
}

INSTANTIATE_TEST_SUITE_P(Sizes, winTermLayout,
                         ::testing::Values(QSize(700, 480), QSize(1024, 700), QSize(520, 300),
                                           QSize(300, 200)));

TEST(winTermLayoutRow, RowHeightFollowsTheInputFont)
{
    TerminalFactory factory;
    winTerm *window = factory.open();
    window->core().settings().view.TextFont = QStringLiteral("Courier");
    window->core().settings().view.InputFontSize = 4;
    EXPECT_EQ(window->inputRowHeight(), 22) << "a small font keeps the 22-point minimum";
    window->SetTerminalMode(1);
    // Read once and used to the end: the window is not resized here, so only the row's height may
    // move the views' lower edge.
    const int T = statusTop(window);
    EXPECT_EQ(placed(window->txtDataWrap()).bottom() + 1, T - 22);

    window->core().settings().view.InputFontSize = 40;
    const int large = window->inputRowHeight();
    EXPECT_GT(large, 22);
    // A font change resizes the row only at the next layout call.
    EXPECT_EQ(placed(window->txtLine()).height(), 22);
    window->SetTerminalMode(1);
    EXPECT_EQ(placed(window->txtLine()).height(), large);
    EXPECT_EQ(placed(window->txtDataWrap()).bottom() + 1, T - large);
}

TEST(winTermLayoutRow, ModeSwitchesAreRepeatableAndOtherValuesChangeNothing)
{
    TerminalFactory factory;
    winTerm *window = factory.open();
    window->SetTerminalMode(1);
    const QRect lineView = placed(window->txtDataWrap());
    window->SetTerminalMode(1);
    EXPECT_EQ(placed(window->txtDataWrap()), lineView);
    // Unknown modes are tried from line mode, so falling back to mode 0 would show as a moved view
    // or a hidden input line.
    for (int other : {-1, 2, 99}) {
        window->SetTerminalMode(other);
        EXPECT_EQ(placed(window->txtDataWrap()), lineView);
        EXPECT_TRUE(window->txtLine()->isVisible());
    }
    window->SetTerminalMode(0);
    EXPECT_EQ(placed(window->txtDataWrap()).bottom() + 1, statusTop(window));
    EXPECT_FALSE(window->txtLine()->isVisible());
}

TEST(winTermLayoutRow, SwitchingModeKeepsTheViewsContent)
{
    TerminalFactory factory;
    winTerm *window = factory.open();
    window->txtDataWrap()->setPlainText(QStringLiteral("received line one\nline two"));
    window->txtDataNoWrap()->setPlainText(QStringLiteral("a very long line without wrapping"));
    window->listData()->setData("ABC");
    window->txtLine()->setText(QStringLiteral("typed"));
    // Crosses the switch in both directions, whatever mode the window opened in.
    for (int mode : {1, 0, 1}) {
        window->SetTerminalMode(mode);
        EXPECT_EQ(window->txtDataWrap()->toPlainText(), "received line one\nline two");
        EXPECT_EQ(window->txtDataNoWrap()->toPlainText(), "a very long line without wrapping");
        ASSERT_GE(window->listData()->rowCount(), 1);
        EXPECT_EQ(window->listData()->data(), "ABC");
        EXPECT_EQ(window->txtLine()->text(), "typed");
    }
}

TEST(winTermLayoutResize, SmartPausingAndRasterRedraw)
{
    TerminalFactory factory;
    winTerm *window = factory.open();
    QSignalSpy calls(window, &winTerm::handlerCalled);
    // Counts what the spy holds at the moment of the call, so clearing the spy starts a new count.
    auto count = [&](const QString &name) {
        return std::count_if(calls.begin(), calls.end(),
                             [&](const QList<QVariant> &call) { return call.at(0) == name; });
    };

    factory.app().Pref_SmartPause = false;
    window->setPauseDisplay(true);
    // Each step grows the window, since a resize to the size it already has brings no resize
    // event. The checks follow without a turn of the event loop, so the handling has to happen
    // within resize().
    window->resize(window->size() + QSize(10, 10));
    EXPECT_TRUE(window->PauseDisplay());
    EXPECT_EQ(count("DoRefresh"), 0) << "the plain view is not redrawn on resize";

    factory.app().Pref_SmartPause = true;
    window->resize(window->size() + QSize(10, 10));
    EXPECT_FALSE(window->PauseDisplay());

    // Written straight into the settings rather than through SwitchViewerMode, so only the resize
    // or the scale change can account for the redraws counted.
    window->core().settings().view.ViewerMode = 3;
    calls.clear();
    window->resize(window->size() + QSize(10, 10));
    EXPECT_GE(count("DoRefresh"), 1);
    calls.clear();
    window->Event_ScaleFactorChanged();
    EXPECT_EQ(count("DoRefresh"), 1);
    window->core().settings().view.ViewerMode = 0;
    calls.clear();
    window->Event_ScaleFactorChanged();
    EXPECT_EQ(count("DoRefresh"), 0);
}

TEST(winTermLayoutResize, TheWindowHasItsSizeLimits)
{
    TerminalFactory factory;
    winTerm *window = factory.open();
    window->resize(100, 50);
    // Both sides are raised to the minimum, 100 to 250 and 50 to 150. The upper limit is checked
    // only as a ceiling, so a window that ends up smaller passes too.
    EXPECT_EQ(window->size(), QSize(250, 150));
    window->resize(40000, 40000);
    EXPECT_LE(window->width(), 32000);
    EXPECT_LE(window->height(), 32000);
}
