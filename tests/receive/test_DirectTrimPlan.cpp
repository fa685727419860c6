#include "receive/DirectTrimPlan.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Step
{
    qsizetype length; // as the trim counts
    qsizetype shown;  // as the area holds it
};

struct PlanCase
{
    const char *name;
    qsizetype area;
    qsizetype limit;
    qsizetype selectionStart, selection;
    std::vector<Step> steps;
    qsizetype length, cutFromArea, shownOfPieces, selectionAfter;
};

class DirectTrim : public testing::TestWithParam<PlanCase>
{
};

TEST_P(DirectTrim, FollowsTheTrimOverEveryPiece)
{
    const PlanCase &c = GetParam();
    DirectTrimPlan plan(c.area, c.limit, c.selectionStart, c.selection);
    for (const Step &step : c.steps)
        plan.append(step.length, step.shown);
    EXPECT_EQ(plan.areaLength(), c.length);
    EXPECT_EQ(plan.cutFromArea(), c.cutFromArea);
    EXPECT_EQ(plan.shownOfPieces(), c.shownOfPieces);
    EXPECT_EQ(plan.selectionLength(), c.selectionAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DirectTrim,
    testing::Values(
        // 1500 + 300 stays; + 600 reaches 2400: cut back to 1000.
        PlanCase{"UnderThenCut", 1500, 1000, 0, 0, {{300, 300}, {600, 600}}, 1000, 1400, 900, 0},
        PlanCase{
            "BlockLongerThanLimitShownWhole", 500, 1000, 0, 0, {{2500, 2500}}, 2500, 500, 2500, 0},
        // Many pieces: the first text goes, then pieces cut pieces.
        PlanCase{"ManyPieces",
                 100,
                 1000,
                 0,
                 0,
                 {{800, 800}, {800, 800}, {800, 800}, {800, 800}},
                 1800,
                 100,
                 1800,
                 0},
        // Styling shrank the pieces: the trim counts the length before styling.
        PlanCase{"CountsBeforeStyling", 1000, 1000, 0, 0, {{1000, 900}}, 900, 1000, 900, 0},
        // A selection in text the trim keeps stays; one in text it cuts goes.
        PlanCase{"SelectionKept", 1500, 1000, 1200, 50, {{300, 300}}, 1800, 0, 300, 50},
        PlanCase{"SelectionCut", 1500, 1000, 200, 50, {{600, 600}}, 1000, 1100, 600, 0},
        PlanCase{"NothingAppended", 700, 1000, 10, 5, {}, 700, 0, 0, 5}),
    [](const testing::TestParamInfo<PlanCase> &info) { return info.param.name; });

} // namespace
