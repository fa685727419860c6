// The chart's own events (open, press, keys, drops), its context menu, and the chart
// data handed out as a table, copied, saved and printed.
#include "terminal/window/WindowChart.h"
#include "terminal/window/WindowDataViews.h"

#include "terminal/window/winTerm.h"

#include "charts/ChartExport.h"
#include "charts/ChartSettings.h"
#include "charts/Figure.h"
#include "charts/Graph.h"
#include "charts/PainterGraphics.h"
#include "charts/Trace.h"
#include "core/TerminalCore.h"
#include "menus/MenuShortcut.h"
#include "stores/AppState.h"
#include "terminal/window/WindowDialogs.h"
#include "terminal/window/WindowTransmit.h"

#include <QAction>
#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

namespace {

// Items of the context menu, in order; the shortcut is only shown beside the caption.
enum class Shown { Always, WithTraceSettings, WhenLimited, WithData, WithTimeStampData };

// The caption does two jobs: it is the text shown, and it is what figData_ContextualMenuAction
// compares to find the chosen command. A caption of "-" stands for a separator.
struct MenuEntry
{
    const char *caption;
    const char *shortcut;
    Shown when;
};

// Each separator carries the condition of the items that follow it, so a hidden group takes its
// line along. A caption changed here must change in figData_ContextualMenuAction too; otherwise
// the choice matches no branch there and does nothing.
const MenuEntry kMenu[] = {
    {"Chart Properties...", "", Shown::Always},
    {"-", "", Shown::WithTraceSettings},
    {"Trace Properties...", "", Shown::WithTraceSettings},
    {"Restore Trace Defaults", "", Shown::WithTraceSettings},
    {"-", "", Shown::WhenLimited},
    {"Zoom to fit", "Cmd+Alt+-", Shown::WhenLimited},
    {"-", "", Shown::WithData},
    {"Copy Chart Data", "Cmd+C", Shown::WithData},
    {"Copy Data with Time Stamps", "Cmd+Shift+C", Shown::WithTimeStampData},
    {"-", "", Shown::WithData},
    {"Save Chart Data...", "", Shown::WithData},
    {"Save Data with Time Stamps...", "", Shown::WithData},
    {"-", "", Shown::Always},
    {"Help...", "", Shown::Always},
};

// Case is ignored, and the menu relies on it: the table says "Zoom to fit" while the handler asks
// for "Zoom to Fit".
bool is(const QString &caption, const char *text)
{
    return caption.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

} // namespace

void WindowChart::figData_Open(QWidget *figure)
{
    w.core().link().ChartOpenTime = AppState::now();
    // The bars come with a zoomed axis; the chart takes dropped files and text.
    w.figScrollX()->hide();
    // While hidden, the bars are also left alone by figData_MouseWheel, which moves only a bar
    // that is showing.
    w.figScrollY()->hide();
    figure->setAcceptDrops(true);
    w.noteHandler(QStringLiteral("figData_Open"), figure);
}

bool WindowChart::figData_MouseDown(QWidget *figure, int, int)
{
    // Key events go to the widget with the focus, so a press on the chart is what lets later keys
    // reach figData_KeyDown.
    figure->setFocus();
    return false;
}

// Keys pressed over the chart take the transmit path, and its answer tells the caller whether the
// key was used.
bool WindowChart::figData_KeyDown(QWidget *, const QString &key)
{
    return w.transmit().KeyPressed(key);
}

void WindowChart::figData_DropObject(QWidget *, const QMimeData *item, Qt::DropAction action)
{
    w.transmit().ProcessFileDrop(item, action);
}

// Filters kMenu by the current settings and chart state, so the menu is worked out anew for each
// opening. The actions carry no identifier; only their text links them to
// figData_ContextualMenuAction.
bool WindowChart::figData_ConstructContextualMenu(QWidget *, QMenu *menu, int, int)
{
    const bool traceSettings = !w.core().settings().chart.TraceProperties.isEmpty();
    // Fixed limits on either axis count as well as a zoom, because "Zoom to fit" undoes both: it
    // resets the zoom levels and turns the automatic limits on again.
    const bool limited = mChartZoom.zoomedX() || mChartZoom.zoomedY() ||
                         !w.core().settings().chart.ChartXAutoLimits ||
                         !w.core().settings().chart.ChartYAutoLimits;
    // Only the first trace is asked for points; a chart whose first trace is empty offers no copy
    // or save.
    const bool data = chartTraceCount() > 0 && chartFirstTracePoints() > 0;
    for (const MenuEntry &entry : kMenu) {
        const bool shown = entry.when == Shown::Always ||
                           (entry.when == Shown::WithTraceSettings && traceSettings) ||
                           (entry.when == Shown::WhenLimited && limited) ||
                           (entry.when == Shown::WithData && data) ||
                           (entry.when == Shown::WithTimeStampData && data &&
                            w.core().settings().chart.ChartXAxisDataSource == 2);
        if (!shown)
            continue;
        if (QLatin1String(entry.caption) == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        QString text = QString::fromLatin1(entry.caption);
        const QKeySequence keys = MenuShortcut::toKeySequence(QString::fromLatin1(entry.shortcut));
        // The keys become part of the text, after a tab, and are not set as the action's shortcut,
        // so this menu binds no key itself.
        if (!keys.isEmpty())
            text += u'\t' + keys.toString(QKeySequence::NativeText);
        menu->addAction(text);
    }
    return true;
}

bool WindowChart::figData_ContextualMenuAction(QWidget *, QAction *chosen)
{
    // Drops the shortcut part added when the menu was built: "Copy Chart Data", a tab and the keys
    // give "Copy Chart Data" again. A caption without a tab comes back whole.
    const QString caption = chosen->text().section(u'\t', 0, 0);
    if (is(caption, "Chart Properties...") || is(caption, "Trace Properties...")) {
        if (WindowDialogs *dialogs = WindowDialogs::installed()) {
            if (is(caption, "Chart Properties..."))
                dialogs->showChartProperties(w);
            else if (!w.core().settings().chart.TraceProperties.isEmpty())
                dialogs->showTraceProperties(w);
        }
        // The window may be closing by the time the dialog call returns; it is then not refreshed.
        if (w.isClosing())
            return false;
        w.DoRefresh();
        return true;
    }
    if (is(caption, "Restore Trace Defaults")) {
        w.setContentsChanged(true);
        w.core().settings().chart.TraceProperties.clear();
        chartFigure()->Redraw();
    } else if (is(caption, "Zoom to Fit")) {
        // ZoomGraph leaves the refresh to its caller; the DoRefresh at the end shows the whole
        // axes and hides the bars.
        ZoomGraph(-1, true);
    } else if (is(caption, "Copy Chart Data") || is(caption, "Copy Data with Time Stamps")) {
        DoCopyChartData(is(caption, "Copy Data with Time Stamps"));
    } else if (is(caption, "Save Chart Data...") || is(caption, "Save Data with Time Stamps...")) {
        w.dataViews().SaveText(GetChartData(is(caption, "Save Data with Time Stamps...")).toUtf8());
    } else if (is(caption, "Help...")) {
        if (AppState *app = AppState::instance())
            app->DoHelp(QStringLiteral("ChartOptions"));
    } else {
        // An unknown caption leaves the chart as it is, without a refresh.
        return true;
    }
    w.DoRefresh();
    return true;
}

// Exports the first graph only. The trace count is checked before graph(0) is dereferenced, and a
// chart without traces gives an empty string. Without an application object the date format falls
// back to 0.
QString WindowChart::GetChartData(bool withTimeStamps)
{
    if (chartTraceCount() == 0)
        return QString();
    const AppState *app = AppState::instance();
    return ChartExport::table(*chartFigure()->graph(0), chartSettings(),
                              w.core().link().TerminalRunTime, app ? app->Pref_DateTimeFormat : 0,
                              withTimeStamps);
}

void WindowChart::DoCopyChartData(bool withTimeStamps)
{
    w.noteHandler(QStringLiteral("DoCopyChartData"), &w, withTimeStamps ? 1 : 0);
    QGuiApplication::clipboard()->setText(GetChartData(withTimeStamps));
}

void WindowChart::PrintGraph(QPainter *page)
{
    w.noteHandler(QStringLiteral("PrintGraph"), &w);
    // A painter that is not active has no device. Leaving here, before the colours are touched,
    // means there is nothing to restore.
    if (!page || !page->device())
        return;
    Figure *figure = chartFigure();
    // Printing draws the live control itself, so its screen colours are kept here and put back
    // once DrawToGraphics is done.
    const QColor background = figure->BackGroundColor();
    const QColor frame = figure->FrameColor();
    figure->setBackGroundColor(Qt::white);
    figure->setFrameColor(Qt::white);
    const QRect area = page->window();
    // Pens, markers and text grow or shrink with the smaller of the two stretches.
    const double sx = figure->width() > 0 ? double(area.width()) / figure->width() : 1.0;
    const double sy = figure->height() > 0 ? double(area.height()) / figure->height() : 1.0;
    // A figure of 800 by 400 on a page of 1600 by 1200 stretches by 2 and 3, so the factor is 2. A
    // side without size counts as 1.0.
    figure->setScalingFactor(float(std::min(sx, sy)));
    PainterGraphics g(page, area.width(), area.height());
    figure->DrawToGraphics(g, false);
    figure->setBackGroundColor(background);
    figure->setFrameColor(frame);
}
