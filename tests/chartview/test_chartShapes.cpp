// Lines of different field counts in the chart view: a trace that a line does not reach shows 0
// there, as drawn, fitted and exported, while the chart keeps only the numbers of the text.
#include "ChartWindow.h"
#include "core/TerminalCore.h"
#include "terminal/window/WindowChart.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QList<double> yValues(const Trace *trace)
{
    QList<double> out;
    for (qsizetype k = 0; k < trace->pointCount(); ++k)
        out.append(trace->yAt(k));
    return out;
}

} // namespace

TEST(ChartShapes, ATraceALineDoesNotReachIsZeroThereInTheChartAndItsExport)
{
    ChartWindow c;
    c.show("1 2 3 4\n5 6\n7 8 9 10\n11\n");
    ASSERT_EQ(c.traces(), 4);
    EXPECT_EQ(yValues(c.trace(0)), (QList<double>{1, 5, 7, 11}));
    EXPECT_EQ(yValues(c.trace(1)), (QList<double>{2, 6, 8, 0}));
    EXPECT_EQ(yValues(c.trace(2)), (QList<double>{3, 0, 9, 0}));
    EXPECT_EQ(yValues(c.trace(3)), (QList<double>{4, 0, 10, 0}));
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(c.trace(t)->x, (QList<double>{0, 1, 2, 3}));
    EXPECT_EQ(c.graph()->MinY(), 0);
    EXPECT_EQ(c.graph()->MaxY(), 11);
    const QStringList rows = c.w->chart().GetChartData(false).split(u'\n');
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.at(2), QStringLiteral("1\t5\t6\t0\t0"));
    EXPECT_EQ(rows.at(4), QStringLiteral("3\t11\t0\t0\t0"));
}

// The worst shape for a table: one line of n numbers, then n lines of one number. Each trace but
// the first keeps its one number; the X values are one list for all.
TEST(ChartShapes, OneLongLineThenManyShortOnesKeepsOnlyTheNumbersOfTheText)
{
    const int n = 3000;
    QByteArray text;
    for (int i = 0; i < n; ++i)
        text += QByteArray::number(i % 10 + 1) + (i + 1 < n ? " " : "\n");
    for (int i = 0; i < n; ++i)
        text += QByteArray::number(-(i % 7)) + '\n';
    ChartWindow c;
    c.w->core().settings().receive.RXBufferSize = 1 << 20;
    c.show(text);
    ASSERT_EQ(c.traces(), n);
    const Trace *first = c.trace(0);
    for (int t : {1, n / 3, n - 1}) {
        const Trace *trace = c.trace(t);
        EXPECT_TRUE(trace->hasSparseY());
        EXPECT_TRUE(trace->y.isEmpty());
        EXPECT_EQ(trace->x.constData(), first->x.constData()) << "one X list for all traces";
        ASSERT_EQ(trace->pointCount(), n + 1);
        EXPECT_EQ(trace->yAt(0), t % 10 + 1);
        for (qsizetype k = 1; k <= n; ++k)
            ASSERT_EQ(trace->yAt(k), 0.0) << t << " " << k;
    }
    EXPECT_EQ(c.graph()->MinY(), -6);
    EXPECT_EQ(c.graph()->MaxY(), 10);
}
