#include "transfer/AnswerWatch.h"

#include <gtest/gtest.h>

namespace {

constexpr qint64 Awake = AnswerWatch::AwakeNs;

// What a watch says at a moment after a write, given how soon the answer before came.
struct Case
{
    const char *what;
    qint64 lastAnswerNs; // -1: no write answered yet
    qint64 sinceWriteNs;
    bool awake;
};

class AnswerWatchCase : public testing::TestWithParam<Case>
{};

TEST_P(AnswerWatchCase, StaysAwakeOnlyWhileAQuickAnswerIsDue)
{
    const Case &c = GetParam();
    AnswerWatch watch;
    qint64 now = 1'000'000;
    if (c.lastAnswerNs >= 0) {
        watch.wrote(now);
        now += c.lastAnswerNs;
        watch.heard(now);
    }
    now += 5'000;
    watch.wrote(now);
    EXPECT_EQ(watch.awake(now + c.sinceWriteNs), c.awake) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerWatchCase,
    testing::Values(Case{"the first write", -1, 0, true},
                    Case{"the first write, its time nearly over", -1, Awake - 1, true},
                    Case{"the first write, its time over", -1, Awake, false},
                    Case{"after a quick answer", 120'000, 50'000, true},
                    Case{"after an answer just in time", Awake, 50'000, true},
                    Case{"after a slow answer (a real serial line)", Awake + 1, 0, false},
                    Case{"after an answer of a second", 1'000'000'000, 10'000, false}));

TEST(AnswerWatch, NothingWrittenIsNothingToWaitFor)
{
    AnswerWatch watch;
    EXPECT_FALSE(watch.awake(0));
    watch.wrote(0);
    watch.heard(100);
    EXPECT_FALSE(watch.awake(200)) << "the answer is in";
}

TEST(AnswerWatch, AQuickAnswerAfterSlowOnesWakesItAgain)
{
    AnswerWatch watch;
    qint64 now = 0;
    const auto answerIn = [&](qint64 ns) {
        watch.wrote(now);
        now += ns;
        watch.heard(now);
    };
    answerIn(Awake * 10);
    watch.wrote(now);
    EXPECT_FALSE(watch.awake(now));
    // The answer to that write comes late, its wait having slept; the next comes soon.
    now += Awake * 3;
    watch.heard(now);
    answerIn(100'000);
    watch.wrote(now);
    EXPECT_TRUE(watch.awake(now + 1'000));
}

TEST(AnswerWatch, BytesHeardWithNoWriteOutstandingChangeNothing)
{
    AnswerWatch watch;
    watch.heard(0); // noise before anything was written
    watch.wrote(10);
    EXPECT_TRUE(watch.awake(20));
    watch.heard(Awake * 5 + 10); // a slow answer
    watch.heard(Awake * 5 + 20); // more of the same burst
    watch.wrote(Awake * 6);
    EXPECT_FALSE(watch.awake(Awake * 6 + 1));
}

} // namespace
