// Scales and mapping, automatic limits, ticks and their labels.
#include "ChartFixture.h"

#include "charts/Trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

// The box is 400 - 50 - 20 = 330 pixels wide, so its last pixel is 50 + 330 - 1 = 379, and the
// middle value falls on 214.5. Vertically it has 230 pixels, from 30 to 259, and Y grows upwards.
TEST(AxisMapping, LinearLimitsFallOnTheBoxEdgesAndKeepTheirFraction)
{
    PlacedGraph p;
    p.place(0, 0, 400, 300, 50, 30, 20, 40);
    p.graph.SetLimits(0, 10, 0, 10);
    EXPECT_DOUBLE_EQ(p.graph.Value2PixelX(0), 50);
    EXPECT_DOUBLE_EQ(p.graph.Value2PixelX(10), 379);
    EXPECT_DOUBLE_EQ(p.graph.Value2PixelX(5), 214.5);
    EXPECT_DOUBLE_EQ(p.graph.Value2PixelY(0), 259);
    EXPECT_DOUBLE_EQ(p.graph.Value2PixelY(10), 30);
    EXPECT_LT(p.graph.Value2PixelY(6), p.graph.Value2PixelY(5));
}

// Pixels 0 to 300 cover three decades, 100 pixels for each.
TEST(AxisMapping, LogarithmicDecadesAreEvenlySpaced)
{
    PlacedGraph p;
    p.place(0, 0, 301, 100);
    p.graph.setXScaleType(1);
    p.graph.setMinX(1);
    p.graph.setMaxX(1000);
    EXPECT_NEAR(p.graph.Value2PixelX(10), 100, 1e-9);
    EXPECT_NEAR(p.graph.Value2PixelX(100), 200, 1e-9);
}

TEST(AxisMapping, ValuesSurviveTheRoundTripOnBothScales)
{
    for (int scale : {0, 1}) {
        PlacedGraph p;
        p.place(7, 11, 523, 311, 41, 23, 20, 37);
        p.graph.setXScaleType(scale);
        p.graph.setYScaleType(scale);
        p.graph.SetLimits(0.5, 2000, 0.25, 300);
        // The tolerance is relative to the value. 2000 lies above the Y maximum of 300, so the
        // mapping must also hold outside the box.
        for (double v : {0.5, 1.0, 3.7, 250.0, 2000.0}) {
            EXPECT_NEAR(p.graph.Pixel2ValueX(p.graph.Value2PixelX(v)), v, v * 1e-12) << scale;
            EXPECT_NEAR(p.graph.Pixel2ValueY(p.graph.Value2PixelY(v)), v, v * 1e-12) << scale;
        }
    }
}

// Any value other than 0 or 1 is stored as 0. The Y data 2 to 500 widens to the decades 1 and 1000
// as soon as the scale changes.
TEST(AxisMapping, ScaleSetterStoresOnlyZeroOrOneAndRefitsEveryTime)
{
    PlacedGraph p;
    p.graph.Plot({0, 1}, {2, 500}, QString(), false);
    p.owner.notices.clear();
    p.graph.setXScaleType(2);
    EXPECT_EQ(p.graph.XScaleType(), 0);
    p.graph.setXScaleType(-1);
    EXPECT_EQ(p.graph.XScaleType(), 0);
    p.graph.setYScaleType(1);
    EXPECT_EQ(p.graph.MinY(), 1);
    EXPECT_EQ(p.graph.MaxY(), 1000);
    p.graph.setYScaleType(1);
    // Four setter calls give four notices, although the last one sets the scale it already had.
    ASSERT_EQ(p.owner.notices.size(), 4);
    EXPECT_EQ(p.owner.notices.at(3).second, 1);
}

TEST(AxisMapping, UnusableLimitsGiveNotANumberInsteadOfFailing)
{
    PlacedGraph p;
    p.place(0, 0, 100, 100);
    p.graph.setMinX(3);
    p.graph.setMaxX(3);
    EXPECT_TRUE(std::isnan(p.graph.Value2PixelX(3)));
    EXPECT_TRUE(std::isnan(p.graph.Pixel2ValueX(50)));
    // The scale setter refits the axis, so the limits under test have to be set after it. A
    // minimum of 0 has no logarithm.
    p.graph.setYScaleType(1);
    p.graph.setMinY(0);
    p.graph.setMaxY(10);
    EXPECT_TRUE(std::isnan(p.graph.Value2PixelY(5)));
}

// One linear fit: the data, the limits expected from it and the distance between two major ticks,
// which is a tenth of the fitted range.
struct FitCase
{
    QList<double> values;
    double min;
    double max;
    double step;
};

// The widening step is a tenth of the power of ten nearest to the data's range on a logarithmic
// scale. A range of 30 counts as 10 and widens in ones, so 1 to 31 stays; a range of 32 counts as
// 100 and widens in tens, giving 0 to 40. A single value gets one unit on either side.
TEST(AutoLimits, LinearFitWidensToWholeStepsOfTheNearestPower)
{
    const FitCase cases[] = {
        {{5}, 4, 6, 0.2},         {{0.5, 9.7}, 0, 10, 1}, {{3, 1234}, 0, 1300, 130},
        {{-3.2, 47}, -10, 50, 6}, {{1, 31}, 1, 31, 3},    {{1, 33}, 0, 40, 4},
    };
    for (const FitCase &c : cases) {
        PlacedGraph p;
        QList<double> ys(c.values.size(), 0.0);
        p.graph.Plot(c.values, ys, QString(), true);
        EXPECT_DOUBLE_EQ(p.graph.MinX(), c.min) << c.values.constLast();
        EXPECT_DOUBLE_EQ(p.graph.MaxX(), c.max) << c.values.constLast();
        ASSERT_EQ(p.graph.XTick().size(), 11);
        EXPECT_NEAR(p.graph.XTick(1) - p.graph.XTick(0), c.step, 1e-9);
        // Four minor ticks in each of the ten intervals.
        EXPECT_EQ(p.graph.XMinorTick.size(), 40);
    }
}

// The data alone starts at 5; the minimum of 0 comes from the empty trace plotted before it.
TEST(AutoLimits, AnEmptyFirstTraceSeedsTheLimitsWithZero)
{
    PlacedGraph p;
    p.graph.Plot(QList<double>{}, QList<double>{}, QString(), false);
    p.graph.Plot({5, 7}, {1, 1}, QString(), true);
    EXPECT_EQ(p.graph.MinX(), 0);
    EXPECT_EQ(p.graph.MaxX(), 7);
}

TEST(AutoLimits, NothingVisibleGivesTheFixedLimitsWithoutNotice)
{
    PlacedGraph p;
    p.graph.Plot({3, 4}, false)->Visible = false;
    // Drops notices from plotting, so that the check below sees only those of AutoFit.
    p.owner.notices.clear();
    p.graph.AutoFit();
    EXPECT_EQ(p.graph.Limits(), (QList<double>{-1, 1, -1, 1}));
    EXPECT_EQ(p.graph.XTick().size(), 11);
    // Ten steps from -1 to 1 are 0.2 each.
    EXPECT_DOUBLE_EQ(p.graph.XTick(1), -0.8);
    EXPECT_TRUE(p.owner.notices.isEmpty());
    p.graph.setXScaleType(1);
    EXPECT_EQ(p.graph.MinX(), 1);
    EXPECT_EQ(p.graph.MaxX(), 10);
}

TEST(AutoLimits, FittingToDataTellsTheFigureForEachAxis)
{
    PlacedGraph p;
    p.graph.Plot({1, 2}, true);
    // One notice per axis, X (0) before Y (1).
    ASSERT_EQ(p.owner.notices.size(), 2);
    EXPECT_EQ(p.owner.notices.at(0).first, &p.graph);
    EXPECT_EQ(p.owner.notices.at(0).second, 0);
    EXPECT_EQ(p.owner.notices.at(1).second, 1);
}

TEST(AutoLimits, LogarithmicFitUsesDecadesAndLabelsOnlyThemWhenDense)
{
    PlacedGraph p;
    p.graph.setXScaleType(1);
    p.graph.Plot({2, 500}, {1, 1}, QString(), true);
    EXPECT_EQ(p.graph.MinX(), 1);
    EXPECT_EQ(p.graph.MaxX(), 1000);
    // Three decades with nine ticks each, plus the closing 1000, make 28.
    ASSERT_EQ(p.graph.XTick().size(), 28);
    EXPECT_EQ(p.graph.XTick().constLast(), 1000);
    QStringList labelled;
    for (const QString &label : std::as_const(p.graph.XTickLabel)) {
        if (!label.isEmpty())
            labelled.append(label);
    }
    EXPECT_EQ(labelled, (QStringList{"1", "10", "100", "1000"}));
}

// Values of zero or less cannot be placed on a logarithmic axis, and without a positive one the
// limits are 1 and 10. A lone 10 still gets a full decade. The hidden 0.002 does count and pulls
// the minimum down to 0.001: five decades of nine ticks plus one make 46.
TEST(AutoLimits, LogarithmicFitCases)
{
    struct Case
    {
        QList<double> visible;
        QList<double> hidden;
        double min, max;
        int ticks;
    } cases[] = {
        {{-3, 0}, {}, 1, 10, 10},
        {{10}, {}, 10, 100, 10},
        {{5, 50}, {0.002}, 0.001, 100, 46},
    };
    for (const Case &c : cases) {
        PlacedGraph p;
        p.graph.setXScaleType(1);
        p.graph.Plot(c.visible, QList<double>(c.visible.size(), 1.0), QString(), false);
        if (!c.hidden.isEmpty())
            p.graph.Plot(c.hidden, QList<double>(c.hidden.size(), 1.0), QString(), false)->Visible =
                false;
        p.graph.AutoFitX();
        EXPECT_DOUBLE_EQ(p.graph.MinX(), c.min) << c.visible.constFirst();
        EXPECT_DOUBLE_EQ(p.graph.MaxX(), c.max) << c.visible.constFirst();
        EXPECT_EQ(p.graph.XTick().size(), c.ticks) << c.visible.constFirst();
    }
}

// The logarithms of 5 and 200 are about 0.7 and 2.3. X widens them to 0 and 3 and keeps the ticks
// inside the limits, so it starts at 5 and ends at 200. Y rounds them to 1 and 2, so its ticks
// start at 10.
TEST(AutoTicks, YDecadesAreRoundedWhereXDecadesAreWidened)
{
    PlacedGraph p;
    p.graph.setXScaleType(1);
    p.graph.setYScaleType(1);
    p.graph.SetLimits(5, 200, 5, 200);
    EXPECT_EQ(p.graph.XTick(),
              (QList<double>{5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 200}));
    EXPECT_EQ(p.graph.YTick(), (QList<double>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
}

TEST(AutoTicks, EqualLinearLimitsLeaveTheTicksEmptyAndTheRestAlone)
{
    PlacedGraph p;
    p.graph.SetLimits(0, 10, 0, 10);
    // Copies from the valid limits, to compare with after the failed tick calculation.
    const QStringList labels = p.graph.XTickLabel;
    const QList<double> minor = p.graph.XMinorTick;
    p.graph.setMinX(3);
    p.graph.setMaxX(3);
    p.graph.AutoTickX();
    EXPECT_TRUE(p.graph.XTick().isEmpty());
    EXPECT_EQ(p.graph.XTickLabel, labels);
    EXPECT_EQ(p.graph.XMinorTick, minor);
}

// Three steps of 0.1 add up to slightly more than 0.3 in binary, and the middle of -0.5 to 0.5 may
// miss zero by a trace; neither may show in a label.
TEST(AutoTicks, LabelsAreShortDecimalsWithoutFloatingPointNoise)
{
    PlacedGraph p;
    p.graph.SetLimits(0, 1, -0.5, 0.5);
    EXPECT_EQ(p.graph.XTickLabel.at(3), QStringLiteral("0.3"));
    EXPECT_EQ(p.graph.XTickLabel.at(7), QStringLiteral("0.7"));
    EXPECT_EQ(p.graph.YTickLabel.at(5), QStringLiteral("0"));
}

// The test allows a small relative error: two millionths above 1000 still passes, three do not.
// Zero and negative numbers are no decades.
TEST(AutoTicks, DecadeTest)
{
    const std::pair<double, bool> cases[] = {{1000, true},      {0.001, true},    {1, true},
                                             {999.999, true},   {1000.002, true}, {999.99, false},
                                             {1000.003, false}, {0, false},       {-10, false}};
    for (const auto &[value, decade] : cases)
        EXPECT_EQ(Graph::IsDecadeBoundary(value), decade) << value;
}

// Twelve ticks on a logarithmic axis count as dense, and only the decades get a label; with eleven
// each tick has one. The Y axis is still linear here, so twelve ticks do not thin its labels.
TEST(AutoTicks, TheSetterLabelsSparselyOnlyOnDenseLogarithmicAxes)
{
    PlacedGraph p;
    const QList<double> twelve{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30};
    p.graph.setXScaleType(1);
    p.graph.setXTick(twelve);
    EXPECT_EQ(p.graph.XTickLabel.at(1), QString());
    EXPECT_EQ(p.graph.XTickLabel.at(9), QStringLiteral("10"));
    p.graph.setXTick(twelve.first(11));
    EXPECT_EQ(p.graph.XTickLabel.at(1), QStringLiteral("2"));
    p.graph.setYTick(twelve);
    EXPECT_EQ(p.graph.YTickLabel.at(1), QStringLiteral("2"));
}

// The limits give eleven ticks, so 10 is the last valid index. A negative index is answered with 0
// instead of an exception.
TEST(AutoTicks, IndexedGettersAnswerZeroBelowAndFailPastTheEnd)
{
    PlacedGraph p;
    p.graph.SetLimits(0, 10, 0, 10);
    EXPECT_EQ(p.graph.XTick(-1), 0);
    EXPECT_EQ(p.graph.XTick(10), 10);
    EXPECT_THROW(p.graph.XTick(11), std::out_of_range);
    EXPECT_THROW(p.graph.YTick(11), std::out_of_range);
}
