// How a send paces itself from its receiver's answers alone: the pause after a lost block and how
// it comes down again, the run of hand-overs, the early wait and the wait for a second answer.
#include "transfer/SendPacing.h"
#include "transfer/ModemBlock.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

constexpr int Ack = ModemBlock::ACK;
constexpr int Nak = ModemBlock::NAK;
constexpr int None = -1;

// Feeds good answers that each came ms after their block, and checks that none of them counts as a
// loss.
void acks(SendPacing &p, int count, qint64 ms = 2)
{
    for (int i = 0; i < count; ++i)
        EXPECT_FALSE(p.answered(Ack, ms, false));
}

// A block left unanswered through the early wait.
void lose(SendPacing &p)
{
    EXPECT_TRUE(p.answered(None, SendPacing::EarlyWaitFloorMs, true));
}

// Each case plays its answers into a fresh SendPacing and then checks what it says. The expected
// waits fit simple sums. The early wait is sixteen times the usual answer time (10 ms gives 160,
// 30 ms gives 480) but at least 40, so 2 ms gives 40 and not 32. The second wait is four times the
// slowest recent answer (30 ms gives 120, 400 ms gives 1600) but at least 100.
TEST(SendPacing, EachRunOfAnswersLeavesItsPacing)
{
    struct Case
    {
        const char *name;
        std::function<void(SendPacing &)> answers;
        int pauseMs;
        bool handsOverWhenLossSeenSoon;
        qint64 earlyWaitMs; // of a whole wait of 20 s
        qint64 secondAnswerWaitMs;
    };
    const Case cases[] = {
        {"nothing yet", [](SendPacing &) {}, 0, false, -1, 100},
        {"seven quick answers: no early wait yet", [](SendPacing &p) { acks(p, 7); }, 0, false, -1,
         100},
        {"eight quick answers", [](SendPacing &p) { acks(p, 8); }, 0, false, 40, 100},
        {"answers of 10 ms", [](SendPacing &p) { acks(p, 8, 10); }, 0, false, 160, 100},
        {"answers of 30 ms", [](SendPacing &p) { acks(p, 8, 30); }, 0, false, 480, 120},
        {"a slow answer among quick ones stretches the second wait only",
         [](SendPacing &p) {
             acks(p, 8);
             acks(p, 1, 400);
         },
         0, false, 40, 1600},
        {"a slow answer long ago is forgotten",
         [](SendPacing &p) {
             // The slow answer is the first of 32, and by the last of them the second wait is back
             // from 1600 to 100.
             acks(p, 1, 400);
             acks(p, 31);
         },
         0, false, 40, 100},
        {"a NAK at once is no loss", [](SendPacing &p) { EXPECT_FALSE(p.answered(Nak, 5, false)); },
         0, false, -1, 100},
        {"a NAK a second late is a loss",
         [](SendPacing &p) { EXPECT_TRUE(p.answered(Nak, SendPacing::LateRequestMs, false)); }, 1,
         true, -1, 100},
        {"silence through the whole wait is no loss",
         [](SendPacing &p) { EXPECT_FALSE(p.answered(None, 20000, false)); }, 0, false, -1, 100},
        {"a loss: a pause and a run of hand-overs",
         [](SendPacing &p) {
             acks(p, 8);
             lose(p);
         },
         1, true, 40, 100},
        {"the run of hand-overs ends after 64 blocks",
         [](SendPacing &p) {
             acks(p, 8);
             lose(p);
             // One block short of the whole run, so hand-overs still go on, while the pause of 1
             // ms has already come down to 0.
             acks(p, SendPacing::FirstHandOverRun - 1);
         },
         0, true, 40, 100},
        {"... and not before",
         [](SendPacing &p) {
             acks(p, 8);
             lose(p);
             acks(p, SendPacing::FirstHandOverRun);
         },
         0, false, 40, 100},
        {"a second loss doubles the run",
         [](SendPacing &p) {
             lose(p);
             acks(p, SendPacing::FirstHandOverRun);
             lose(p);
             // The second loss brings the pause back from 0 to 1, where it stays through these 127
             // good blocks, one short of the doubled run.
             acks(p, 2 * SendPacing::FirstHandOverRun - 1);
         },
         1, true, 40, 100}, // the pause lowered after the first loss was too short
        {"losses in a row double the pause up to its longest",
         [](SendPacing &p) {
             // The pause goes 1, 2, 4 and on until the limit holds it. No good answer is timed
             // here, so there is no early wait.
             for (int i = 0; i < 10; ++i)
                 lose(p);
         },
         SendPacing::LongestPauseMs, true, -1, 100},
        {"a pause halves after a run of good blocks",
         [](SendPacing &p) {
             // Three losses take the pause through 1 and 2 to 4 ms, and one run of good blocks
             // then halves it to 2.
             lose(p);
             lose(p);
             lose(p);
             acks(p, SendPacing::BlocksToLowerAPause);
         },
         2, true, 40, 100},
        {"a loss soon after a lowering keeps the pause it came from",
         [](SendPacing &p) {
             lose(p);
             lose(p);
             lose(p);
             acks(p, SendPacing::BlocksToLowerAPause);
             acks(p, 10);
             // Coming ten blocks after the step from 4 to 2, this loss puts the pause back to 4.
             // If it were not kept there, the three runs that follow would bring it down through 2
             // and 1 to 0.
             lose(p);
             acks(p, 3 * SendPacing::BlocksToLowerAPause);
         },
         4, true, 40, 100},
        {"a kept pause halves once pausing has cost as much as a loss",
         [](SendPacing &p) {
             lose(p);
             lose(p);
             lose(p);
             acks(p, SendPacing::BlocksToLowerAPause);
             acks(p, 10);
             lose(p);
             // This much time spent in pauses releases the kept 4 ms, so the next run of good
             // blocks halves it to 2 again.
             p.paused(SendPacing::PauseWorthALossMs);
             acks(p, SendPacing::BlocksToLowerAPause);
         },
         2, true, 40, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SendPacing pacing;
        c.answers(pacing);
        EXPECT_EQ(pacing.pauseMs(), c.pauseMs);
        EXPECT_EQ(pacing.handOver(true), c.handsOverWhenLossSeenSoon);
        EXPECT_TRUE(pacing.handOver(false)); // where a loss costs the receiver's time-out
        EXPECT_EQ(pacing.earlyWaitMs(20000), c.earlyWaitMs);
        EXPECT_EQ(pacing.secondAnswerWaitMs(), c.secondAnswerWaitMs);
    }
}

// An early wait must be strictly shorter than the whole one: eight answers of 10 ms give 160 ms,
// which is offered out of 161 but not out of 160.
TEST(SendPacing, NoEarlyWaitWhereItWouldBeNoShorter)
{
    SendPacing pacing;
    acks(pacing, 8, 10);
    EXPECT_EQ(pacing.earlyWaitMs(161), 160);
    EXPECT_EQ(pacing.earlyWaitMs(160), -1);
}

} // namespace
