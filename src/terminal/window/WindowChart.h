#pragma once

#include "charts/ChartZoomState.h"

#include <QtCore/qnamespace.h>

class Figure;
class QAction;
class QByteArray;
class QMenu;
class QMimeData;
class QPainter;
class QScrollBar;
class QString;
class QWidget;
class winTerm;
struct ChartSettings;

// The chart view: the traces built from the received text, their zoom and pan by the View menu,
// the wheel and the scroll bars, the chart's context menu, and its data copied, saved and printed.
class WindowChart
{
public:
    explicit WindowChart(winTerm &window);

    // Rebuilds the chart from the received text, or keeps its traces while paused.
    void DisplayChart(const QByteArray &text, bool paused);
    // Zoom step codes: negative fit (restore: automatic limits on again), 0 out X, 1 in X,
    // 2 out Y, 3 in Y. Callers refresh afterwards.
    void ZoomGraph(int kind, bool restore);
    // One zoom step in or out on an axis, with its zoom level; false when nothing changed.
    bool ChartZoomStep(bool xAxis, bool zoomIn);
    // The chart's points as a TAB-separated table; copied to the clipboard.
    QString GetChartData(bool withTimeStamps);
    void DoCopyChartData(bool withTimeStamps);
    // Draws the chart over the whole page on a white background.
    void PrintGraph(QPainter *page);
    ChartSettings chartSettings() const;
    ChartZoomState &chartZoom() { return mChartZoom; }
    const ChartZoomState &chartZoom() const { return mChartZoom; }
    // The chart control as the chart class (figData is the same control).
    Figure *chartFigure() const;
    int chartTraceCount() const;
    int chartFirstTracePoints() const;

    // The chart control's and its scroll bars' events, bound by the form.
    void figData_Open(QWidget *figure);
    bool figData_MouseDown(QWidget *figure, int x, int y);
    bool figData_KeyDown(QWidget *figure, const QString &key);
    void figData_DropObject(QWidget *figure, const QMimeData *item, Qt::DropAction action);
    bool figData_ConstructContextualMenu(QWidget *figure, QMenu *menu, int x, int y);
    bool figData_ContextualMenuAction(QWidget *figure, QAction *chosen);
    bool figData_MouseWheel(QWidget *figure, int x, int y, int deltaX, int deltaY);
    void figScrollX_ValueChanged(QScrollBar *bar);
    void figScrollY_ValueChanged(QScrollBar *bar);

private:
    winTerm &w;
    ChartZoomState mChartZoom;
};
