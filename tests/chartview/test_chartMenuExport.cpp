// The chart's context menu, the data table it copies and saves, printing, and the chart
// settings in the settings file.
#include "ChartWindow.h"
#include "core/TerminalSettings.h"

#include "charts/ChartExport.h"
#include "charts/GraphOwner.h"
#include "charts/TraceProperySet.h"
#include "core/SettingsKeyTable.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "terminal/window/WindowChart.h"

#include <QAction>
#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds the menu as a right click at 0,0 would and reduces it to its captions. A separator
// becomes "-", and text after a tab, where Qt menus carry the shortcut, is cut off, so the
// expected lists hold captions alone.
QStringList menuOf(winTerm *w)
{
    QMenu menu;
    EXPECT_TRUE(w->chart().figData_ConstructContextualMenu(w->figData(), &menu, 0, 0));
    QStringList items;
    for (QAction *action : menu.actions())
        items.append(action->isSeparator() ? QStringLiteral("-")
                                           : action->text().section(u'\t', 0, 0));
    return items;
}

// The action is a new one that was never in a menu, so the handler can recognise it only by its
// caption.
bool choose(winTerm *w, const char *caption)
{
    QAction action(QString::fromLatin1(caption));
    return w->chart().figData_ContextualMenuAction(w->figData(), &action);
}

// Lets a Graph exist without a window or figure. The scale factor of 1 leaves sizes as they are,
// and notices of automatic scaling are dropped. The tests declare it before their graphs so that
// it is destroyed after them.
struct NoFigure : GraphOwner
{
    double ScalingFactor() const override { return 1; }
    void AutoScaleOccured(Graph *, int) override {}
};

} // namespace

TEST(ChartMenu, ItemsFollowTheChartsState)
{
    ChartWindow c;
    c.show(QByteArray());
    EXPECT_EQ(menuOf(c.w), (QStringList{"Chart Properties...", "-", "Help..."}));
    // One fixed axis limit is enough to offer "Zoom to fit", even when the chart has no traces.
    c.w->core().settings().chart.ChartXAutoLimits = false;
    EXPECT_EQ(menuOf(c.w),
              (QStringList{"Chart Properties...", "-", "Zoom to fit", "-", "Help..."}));
    c.w->core().settings().chart.ChartXAutoLimits = true;
    c.show("1 2\n3 4\n");
    EXPECT_EQ(menuOf(c.w),
              (QStringList{"Chart Properties...", "-", "Trace Properties...",
                           "Restore Trace Defaults", "-", "Copy Chart Data", "-",
                           "Save Chart Data...", "Save Data with Time Stamps...", "-", "Help..."}));
    // The menu reads the settings each time it is built: the copy caption changes here although
    // the chart has not been drawn again.
    c.w->core().settings().chart.ChartXAxisDataSource = 2;
    EXPECT_TRUE(menuOf(c.w).contains(QStringLiteral("Copy Data with Time Stamps")));
}

TEST(ChartMenu, ActionsCompareCaptionsWithoutLetterCase)
{
    ChartWindow c;
    c.w->core().RXBuffer()->Append("1 2\n3 4\n");
    c.w->DoRefresh();
    // Zoom and fixed limits are separate states, one set on X and the other on Y, and the single
    // action has to undo both: the level returns to 1 and the Y limits become automatic.
    c.w->chart().chartZoom().setGraphZoomLevelX(4);
    c.w->core().settings().chart.ChartYAutoLimits = false;
    EXPECT_TRUE(choose(c.w, "Zoom to fit"));
    EXPECT_EQ(c.w->chart().chartZoom().GraphZoomLevelX(), 1);
    EXPECT_TRUE(c.w->core().settings().chart.ChartYAutoLimits);
    // Edited trace settings go back to the defaults; the window counts as changed.
    c.w->core().settings().chart.TraceProperties[0].DisplayName = QStringLiteral("edited");
    c.w->core().settings().chart.TraceProperties[1].LineColor = Qt::black;
    // The flag is cleared first so that only the restore action can account for it being set
    // afterwards. The defaults are then read from the drawn traces, which shows that the action
    // updates the chart as well as the settings.
    c.w->setContentsChanged(false);
    EXPECT_TRUE(choose(c.w, "Restore Trace Defaults"));
    EXPECT_TRUE(c.w->ContentsChanged());
    EXPECT_EQ(c.trace(0)->DisplayName, QStringLiteral("Trace 1"));
    EXPECT_EQ(c.trace(1)->LineColor, QColor(0x00, 0xCC, 0x00));
    // Trace properties without settings open nothing; an unknown caption does nothing.
    c.w->core().settings().chart.TraceProperties.clear();
    EXPECT_TRUE(choose(c.w, "Trace Properties..."));
    // The handler returns true here as well, so its result does not tell whether a caption was
    // recognised.
    EXPECT_TRUE(choose(c.w, "Nothing like this"));
    EXPECT_TRUE(choose(c.w, "copy chart data"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), c.w->chart().GetChartData(false));
}

TEST(ChartExport, TableOfVisibleTraces)
{
    NoFigure owner;
    Graph graph(&owner);
    graph.XLabel = QStringLiteral("n");
    // Trace t gets the Y values t, t + 0.5 and 10t. With T1 hidden, the row for X = 1 therefore
    // reads 0.5 for T0 and 2.5 for T2.
    for (int t = 0; t < 3; ++t)
        graph.Plot({0, 1, 2}, {t * 1.0, t + 0.5, t * 10.0}, QString(), false)->DisplayName =
            QStringLiteral("T%1").arg(t);
    graph.trace(1)->Visible = false;
    ChartSettings s = TerminalSettings().chart;
    EXPECT_EQ(ChartExport::table(graph, s, QDateTime(), 0, false),
              QStringLiteral("n\tT0\tT2\n0\t0\t2\n1\t0.5\t2.5\n2\t0\t20"));
    // Time stamps are asked for but the X values are point numbers: the same table.
    EXPECT_EQ(ChartExport::table(graph, s, QDateTime(), 0, true),
              ChartExport::table(graph, s, QDateTime(), 0, false));
    // Hiding a trace removes its column but not the rows: with no visible trace left, the X column
    // is still written in full.
    for (const auto &t : graph.Traces())
        t->Visible = false;
    EXPECT_EQ(ChartExport::table(graph, s, QDateTime(), 0, false), QStringLiteral("n\n0\n1\n2"));
    // A graph without traces gives an empty string, while a trace without points gives a header
    // line alone. That header starts with a tab because the X label is empty.
    Graph empty(&owner);
    EXPECT_EQ(ChartExport::table(empty, s, QDateTime(), 0, false), QString());
    empty.Plot(QList<double>{}, false)->DisplayName = QStringLiteral("a");
    EXPECT_EQ(ChartExport::table(empty, s, QDateTime(), 0, false), QStringLiteral("\ta\n"));
}

TEST(ChartExport, TimeStampCells)
{
    // Milliseconds are cut, not rounded: 59.9996 stays at 59.999 instead of becoming a full
    // minute, and 45296.789 shows .788 because the arithmetic lands just below .789. 360000
    // seconds are 100 hours; they give midnight, not the 04:00 that wrapping at 24 hours would
    // give.
    const std::pair<double, const char *> times[] = {{3725.5, "01:02:05.500"},
                                                     {59.9996, "00:00:59.999"},
                                                     {45296.789, "12:34:56.788"},
                                                     {0, "00:00:00.000"},
                                                     {360000, "00:00:00.000"}};
    for (const auto &[x, text] : times)
        EXPECT_EQ(ChartExport::timeOfDay(x), QString::fromLatin1(text)) << x;
    NoFigure owner;
    Graph graph(&owner);
    graph.Plot({61.5, 2}, {1, 2}, QString(), false);
    ChartSettings s = TerminalSettings().chart;
    s.ChartXAxisDataSource = 2;
    s.ChartTimeReference = 1;
    // The ratio turns X values back into seconds before they are formatted: 61.5 x 60 = 3690 s is
    // 01:01:30, and 2 x 60 = 120 s is 00:02:00. The header ends in a tab because the trace was
    // plotted without a name.
    s.ChartXAxisScaleRatio = 60;
    EXPECT_EQ(ChartExport::table(graph, s, QDateTime(), 0, true),
              QStringLiteral("Time Stamp\t\n01:01:30.000\t1\n00:02:00.000\t2"));
    // With reference 0 the X values count seconds from the start instant, and the cell shows date
    // and time in whole seconds: 10:00:00 plus 61.5 s reads 10:01:01.
    s.ChartTimeReference = 0;
    s.ChartXAxisScaleRatio = 1;
    const QDateTime start(QDate(2024, 3, 1), QTime(10, 0, 0));
    EXPECT_EQ(ChartExport::table(graph, s, start, 0, true),
              QStringLiteral("Time Stamp\t\n2024-03-01 10:01:01\t1\n2024-03-01 10:00:02\t2"));
    // A window that never connected has no instant to count from: the cells stay empty.
    EXPECT_EQ(ChartExport::table(graph, s, QDateTime(), 0, true),
              QStringLiteral("Time Stamp\t\n\t1\n\t2"));
}

TEST(ChartPrint, ThePageTakesTheWholeChartOnWhiteAndTheScreenKeepsItsColours)
{
    ChartWindow c;
    c.w->chart().chartFigure()->resize(600, 400);
    c.show("1 2\n3 4\n");
    const QColor background = c.w->chart().chartFigure()->BackGroundColor();
    QImage page(540, 720, QImage::Format_ARGB32);
    // The page starts out black, so white at two opposite corners can only come from the printing.
    page.fill(Qt::black);
    QPainter painter(&page);
    c.w->chart().PrintGraph(&painter);
    painter.end();
    EXPECT_EQ(page.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(page.pixel(539, 719) & 0xFFFFFF, 0xFFFFFFu);
    // The graph still has the size of the page after printing, and its margins are still scaled.
    // The background colour of the figure, by contrast, is put back, as the last comparison shows.
    EXPECT_EQ(c.graph()->Width(), 540);
    EXPECT_EQ(c.graph()->Height(), 720);
    // Scaling 0.9 (single precision): the smaller of 540 / 600 and 720 / 400; the margins
    // shrink with it, 20 x 0.9f cut to 17.
    EXPECT_EQ(c.graph()->MarginRight(), 17);
    EXPECT_EQ(c.w->chart().chartFigure()->BackGroundColor(), background);
    // A null painter must be tolerated; the call only has to return.
    c.w->chart().PrintGraph(nullptr);
}

TEST(ChartPrint, APrintedChartKeepsItsTextReadable)
{
    ChartWindow c;
    c.w->core().settings().chart.ChartTitle = QStringLiteral("Pressure log");
    c.show("1 2\n3 4\n");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("chart.pdf"));
    {
        // The inner block destroys the painter first and then the writer, so the PDF is complete
        // on disk before pdftotext opens it.
        QPdfWriter pdf(file);
        pdf.setResolution(72);
        QPainter painter(&pdf);
        c.w->chart().PrintGraph(&painter);
    }
    QProcess text;
    // Words can be extracted only if the chart was printed as real text, not as outlines or as a
    // picture. The test needs pdftotext on the path: if it cannot start, the wait returns false
    // and the test stops there.
    text.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(10000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(words.contains(QStringLiteral("Pressure log"))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("Trace 2"))) << words.toStdString();
}

TEST(ChartSettingsFile, TheChartLinesRoundTrip)
{
    ChartWindow c;
    // The separator is written as hexadecimal bytes, here 09 for the tab, 7C for the bar and 20
    // for the space. Its leading tab and trailing space would be easy to lose in a plain "name =
    // value" line.
    c.w->core().settings().chart.ChartTimeStampSeparator = QStringLiteral("\t| ");
    c.w->core().settings().chart.ChartXAxisDataSource = 2;
    c.w->core().settings().chart.ChartTimeReference = 1;
    c.w->core().settings().chart.ChartXLimitMin = -2.5;
    c.w->core().settings().chart.ChartTitle = QStringLiteral("Flow");
    c.w->core().settings().chart.TraceProperties = {TraceProperySet(0), TraceProperySet(1)};
    // The label contains a colon, the same character that ends the trace index in the file.
    // Reading must split at the first colon only, or the label would not survive the round trip.
    c.w->core().settings().chart.TraceProperties[1].DisplayName = QStringLiteral("p: kPa");
    const QString text = c.w->RetrieveSettings(true, true);
    EXPECT_TRUE(text.contains(QStringLiteral("ChartTimeStampSeparator = 09 7C 20\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("ChartXAxisDataSource = FromTimestamps\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("ChartTimeReference = TimeOfDay\n")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("ChartNoOfDatapoints = 1\nChartTraceProperties = 0:")));
    EXPECT_TRUE(text.contains(QStringLiteral("ChartTraceProperties = 1:Label=p: kPa\t")));
    winTerm *other = c.another();
    other->ApplySettings(text);
    EXPECT_EQ(other->core().settings().chart.ChartTimeStampSeparator, QStringLiteral("\t| "));
    EXPECT_EQ(other->core().settings().chart.ChartXAxisDataSource, 2);
    EXPECT_EQ(other->core().settings().chart.ChartTimeReference, 1);
    EXPECT_EQ(other->core().settings().chart.ChartXLimitMin, -2.5);
    EXPECT_EQ(other->core().settings().chart.ChartTitle, QStringLiteral("Flow"));
    EXPECT_EQ(other->core().settings().chart.TraceProperties,
              c.w->core().settings().chart.TraceProperties);
}

TEST(ChartSettingsFile, WordsDefaultsAndTraceLines)
{
    ChartWindow c;
    // "Timestamps" is not the word the program writes, which is "FromTimestamps", and the source
    // ends up as 0. Trace index 2 extends the list to three entries, with defaults in the gap at
    // index 1, while index -1 adds none.
    c.w->ApplySettings(QStringLiteral("ChartTimeReference = Elapsed\n"
                                      "ChartXAxisDataSource = Timestamps\n"
                                      "ChartTraceProperties = 2:Label=x\n"
                                      "ChartTraceProperties = -1:Label=y\n"));
    EXPECT_EQ(c.w->core().settings().chart.ChartTimeReference, 0);
    EXPECT_EQ(c.w->core().settings().chart.ChartXAxisDataSource, 0);
    ASSERT_EQ(c.w->core().settings().chart.TraceProperties.size(), 3);
    EXPECT_EQ(c.w->core().settings().chart.TraceProperties.at(1), TraceProperySet(1));
    EXPECT_EQ(c.w->core().settings().chart.TraceProperties.at(2).DisplayName, QStringLiteral("x"));
    c.w->core().settings().chart.ChartTitle = QStringLiteral("t");
    c.w->core().settings().chart.ChartTimeStampSeparator = QStringLiteral("x");
    // Applying an empty text resets the title and the separator to their defaults, but the trace
    // list keeps its three entries.
    c.w->ApplySettings(QString());
    EXPECT_TRUE(c.w->core().settings().chart.ChartTitle.isEmpty());
    EXPECT_EQ(c.w->core().settings().chart.ChartTimeStampSeparator, QStringLiteral(" --> "));
    EXPECT_EQ(c.w->core().settings().chart.TraceProperties.size(), 3);
    EXPECT_TRUE(c.w->RetrieveSettings(true, true)
                    .contains(QStringLiteral("ChartTimeStampSeparator = 20 2D 2D 3E 20\n")));
}
