/*
 * Checks how often new progress values may be shown, using made-up times so that no test has to
 * wait. Each case is a script of offers and shows played against a fresh pace: an offer that comes
 * too early starts a wait, further offers join it, and a show ends it and starts the next period.
 */
#include "windows/transfer/XferProgressPace.h"

#include <gtest/gtest.h>

namespace {

// One step: values offered at a time (the answer expected), or shown at a time.
struct Step
{
    enum { Offer, Shown } what;
    qint64 now;
    qint64 answer = 0; // of an offer: 0 now, a delay, -1 already waited for
};

TEST(XferProgressPace, ShowsAtOnceOrWhenThePeriodIsOver)
{
    struct Case
    {
        const char *name;
        std::vector<Step> steps;
    };
    // With a period of 200, a show at 1000 makes the offer at 1050 wait 1000 + 200 - 1050 = 150.
    // In the last case the offer at 900 still gets -1, although the period ended at 200, because
    // the wait begun at 1 has not led to a show yet.
    const Case cases[] = {
        {"the first values show at once", {{Step::Offer, 1000, 0}}},
        {"values within the period wait for its end, the later ones with them",
         {{Step::Shown, 1000},
          {Step::Offer, 1050, 150},
          {Step::Offer, 1060, -1},
          {Step::Offer, 1199, -1},
          {Step::Shown, 1200},
          {Step::Offer, 1210, 190}}},
        {"values after a quiet period show at once",
         {{Step::Shown, 1000},
          {Step::Offer, 1200, 0},
          {Step::Shown, 1200},
          {Step::Offer, 5000, 0}}},
        {"a show waited for is one show however many values come",
         {{Step::Shown, 0},
          {Step::Offer, 1, 199},
          {Step::Offer, 900, -1},
          {Step::Shown, 900},
          {Step::Offer, 901, 199}}},
    };
    for (const Case &c : cases) {
        XferProgressPace pace(200);
        for (const Step &step : c.steps) {
            if (step.what == Step::Shown) {
                pace.shown(step.now);
                EXPECT_FALSE(pace.waiting()) << c.name;
                continue;
            }
            EXPECT_EQ(pace.offer(step.now), step.answer) << c.name << " at " << step.now;
            // Both a delay and -1 mean that a show is still to come; after an answer of 0 nothing
            // is pending.
            EXPECT_EQ(pace.waiting(), step.answer != 0) << c.name << " at " << step.now;
        }
    }
}

} // namespace
