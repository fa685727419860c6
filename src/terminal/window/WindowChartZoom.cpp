// Zooming and panning the chart, by the View menu, the wheel and the scroll bars.
#include "terminal/window/WindowChart.h"

#include "terminal/window/winTerm.h"

#include "charts/ChartZoom.h"
#include "charts/Figure.h"
#include "charts/Graph.h"
#include "core/TerminalCore.h"
#include "stores/AppState.h"

#include <QScrollBar>
#include <QSignalBlocker>

namespace {

ChartZoom::Bar barOf(const QScrollBar *bar)
{
    return {bar->value(), bar->minimum(), bar->maximum()};
}

// A scroll value the bar can show.
int limited(const QScrollBar *bar, int value)
{
    return std::clamp(value, bar->minimum(), bar->maximum());
}

} // namespace

void WindowChart::ZoomGraph(int kind, bool restore)
{
    w.noteHandler(QStringLiteral("ZoomGraph"), &w, kind);
    if (kind < 0) {
        // Both axes whole again; the next update shows them so and hides the bars.
        mChartZoom.resetLevels();
        if (restore) {
            w.core().settings().chart.ChartXAutoLimits = true;
            w.core().settings().chart.ChartYAutoLimits = true;
        }
        return;
    }
    QScrollBar *xBar = w.figScrollX();
    QScrollBar *yBar = w.figScrollY();
    const ChartZoom::Step step = ChartZoom::zoom(kind, mChartZoom.GraphLimits(),
                                                 mChartZoom.ZoomLimits(), barOf(xBar), barOf(yBar));
    {
        // Placing the bars is part of the step, no pan of its own.
        const QSignalBlocker blockX(xBar);
        const QSignalBlocker blockY(yBar);
        if (step.xValue)
            xBar->setValue(limited(xBar, *step.xValue));
        yBar->setValue(limited(yBar, step.yValue));
        xBar->setPageStep(step.xPageStep);
        yBar->setPageStep(step.yPageStep);
    }
    mChartZoom.setZoomLimits(step.window);
}

bool WindowChart::ChartZoomStep(bool xAxis, bool zoomIn)
{
    if (zoomIn) {
        if (!mChartZoom.levelIn(xAxis))
            return false; // as far in as it goes
        ZoomGraph(xAxis ? 1 : 3, true);
        return true;
    }
    // At level 1 the window is left alone: the next update shows the whole axis.
    if (mChartZoom.levelOut(xAxis) > 1)
        ZoomGraph(xAxis ? 0 : 2, true);
    return true;
}

void WindowChart::figScrollX_ValueChanged(QScrollBar *bar)
{
    w.noteHandler(QStringLiteral("figScrollX_ValueChanged"), bar);
    mChartZoom.panX(bar->value());
    w.DoRefresh();
}

void WindowChart::figScrollY_ValueChanged(QScrollBar *bar)
{
    w.noteHandler(QStringLiteral("figScrollY_ValueChanged"), bar);
    mChartZoom.panY(bar->value());
    w.DoRefresh();
}

bool WindowChart::figData_MouseWheel(QWidget *, int, int, int deltaX, int deltaY)
{
    const Qt::KeyboardModifiers keys = AppState::keyboardModifiers();
    const Graph *graph = chartFigure()->GraphCount() > 0 ? chartFigure()->graph(0) : nullptr;
    const ChartZoom::Wheel wheel =
        ChartZoom::wheel(keys.testFlag(Qt::ControlModifier), keys.testFlag(Qt::ShiftModifier),
                         deltaX, deltaY, graph && graph->TraceCount() > 0);
    if (wheel.zoomX != 0)
        ChartZoomStep(true, wheel.zoomX > 0);
    if (wheel.zoomY != 0)
        ChartZoomStep(false, wheel.zoomY > 0);
    if (wheel.refresh)
        w.DoRefresh();
    // The bars pan and refresh through their own handlers; a hidden bar stays where it is.
    if (wheel.scrollX != 0 && !w.figScrollX()->isHidden())
        w.figScrollX()->setValue(limited(w.figScrollX(), w.figScrollX()->value() + wheel.scrollX));
    if (wheel.scrollY != 0 && !w.figScrollY()->isHidden())
        w.figScrollY()->setValue(limited(w.figScrollY(), w.figScrollY()->value() + wheel.scrollY));
    return false;
}
