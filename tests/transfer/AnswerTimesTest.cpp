// How long a silence must last before it counts as a loss, from the latest answers' times alone.
#include "transfer/AnswerTimes.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// Notes the same time over and over. The waits expected below fit sixteen times a typical answer
// but never under 40 ms: 2 ms would give 32 and so yields 40, while 10 ms gives 160.
void answers(AnswerTimes &times, int count, qint64 ms = 2)
{
    for (int i = 0; i < count; ++i)
        times.note(ms);
}

TEST(AnswerTimes, EachRunOfAnswersLeavesItsWaits)
{
    struct Case
    {
        const char *name;
        std::function<void(AnswerTimes &)> answered;
        // -1 means there is no early wait.
        qint64 earlyWaitMs; // of a whole wait of 20 s
        qint64 slowestMs;
    };
    const Case cases[] = {
        {"nothing yet", [](AnswerTimes &) {}, -1, 0},
        {"seven quick answers: no early wait yet", [](AnswerTimes &t) { answers(t, 7); }, -1, 2},
        {"eight quick answers", [](AnswerTimes &t) { answers(t, 8); }, 40, 2},
        {"answers of 10 ms", [](AnswerTimes &t) { answers(t, 8, 10); }, 160, 10},
        {"answers of 30 ms", [](AnswerTimes &t) { answers(t, 8, 30); }, 480, 30},
        {"a slow answer among quick ones stretches only the slowest",
         [](AnswerTimes &t) {
             // Eight answers come first, enough for an early wait; the single 400 ms then leaves
             // it at 40.
             answers(t, 8);
             answers(t, 1, 400);
         },
         40, 400},
        {"a slow answer long ago is forgotten",
         [](AnswerTimes &t) {
             // After 31 newer answers the 400 no longer counts, even as the slowest.
             answers(t, 1, 400);
             answers(t, 31);
         },
         40, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AnswerTimes times;
        c.answered(times);
        EXPECT_EQ(times.earlyWaitMs(20000), c.earlyWaitMs);
        EXPECT_EQ(times.slowestMs(), c.slowestMs);
    }
}

TEST(AnswerTimes, ASendWaitsEarlyFromItsSecondAnswer)
{
    AnswerTimes times(AnswerTimes::AnswersBeforeEarlyResend);
    answers(times, 1);
    EXPECT_EQ(times.earlyWaitMs(20000), -1);
    // Answers of 2 and 10 ms give 160, so of two the slower one sets the wait.
    answers(times, 1, 10);
    EXPECT_EQ(times.earlyWaitMs(20000), 160);
}

TEST(AnswerTimes, NoEarlyWaitWhereItWouldBeNoShorter)
{
    AnswerTimes times;
    answers(times, 8, 10);
    // The early wait must be strictly shorter than the whole one: 160 passes under 161 but not
    // under 160.
    EXPECT_EQ(times.earlyWaitMs(161), 160);
    EXPECT_EQ(times.earlyWaitMs(160), -1);
}

} // namespace
