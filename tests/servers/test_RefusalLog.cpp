// The servers' log of refused connections, with time handed in: a user who is refused over and
// over costs a line a minute, and every refusal is either logged or counted in a logged line.
#include "servers/RefusalLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr qint64 minute = RefusalLog::MinuteMs;

// What the owner does: a line for each refusal that is to be logged, and at each moment given,
// a line for each count that is due then. The lines in the order they come.
struct Event
{
    qint64 at;
    const char *who; // nullptr: the minute timer fires
};

QStringList run(RefusalLog &log, const std::vector<Event> &events)
{
    QStringList lines;
    for (const Event &event : events) {
        if (event.who) {
            if (log.refused(QString::fromLatin1(event.who), event.at))
                lines << QStringLiteral("%1 refused at %2").arg(event.who).arg(event.at);
            continue;
        }
        for (const RefusalLog::Count &count : log.due(event.at))
            lines << QStringLiteral("%1 refused %2 more").arg(count.who).arg(count.refusals);
    }
    return lines;
}

} // namespace

TEST(RefusalLog, OneLineAMinuteForAUserWhoGoesOnAndNoCountIsLost)
{
    struct Case
    {
        const char *name;
        std::vector<Event> events;
        QStringList lines;
    };
    const Case cases[] = {
        {"a single refusal", {{0, "user 7"}, {minute, nullptr}}, {"user 7 refused at 0"}},
        {"a burst within the minute",
         {{0, "user 7"}, {1, "user 7"}, {2, "user 7"}, {minute - 1, "user 7"}, {minute, nullptr}},
         {"user 7 refused at 0", "user 7 refused 3 more"}},
        {"the timer comes early: nothing is due yet",
         {{0, "user 7"}, {5, "user 7"}, {minute - 1, nullptr}, {minute, nullptr}},
         {"user 7 refused at 0", "user 7 refused 1 more"}},
        {"on and on: each minute's count starts the next minute",
         {{0, "user 7"},
          {10, "user 7"},
          {minute, nullptr},
          {minute + 10, "user 7"},
          {minute + 20, "user 7"},
          {2 * minute, nullptr},
          {3 * minute, nullptr},
          {3 * minute + 1, "user 7"}},
         {"user 7 refused at 0", "user 7 refused 1 more", "user 7 refused 2 more",
          "user 7 refused at 180001"}},
        {"two users are counted apart",
         {{0, "user 7"},
          {1, "user 8"},
          {2, "user 7"},
          {3, "user 8"},
          {4, "user 8"},
          {minute + 1, nullptr}},
         {"user 7 refused at 0", "user 8 refused at 1", "user 7 refused 1 more",
          "user 8 refused 2 more"}},
    };
    for (const Case &c : cases) {
        RefusalLog log;
        EXPECT_EQ(run(log, c.events), c.lines) << c.name;
    }
}

TEST(RefusalLog, TheMinuteTimerIsDueAtTheEarliestMinuteOnlyWhileAnythingIsCounted)
{
    RefusalLog log;
    EXPECT_FALSE(log.nextDue());
    log.refused(QStringLiteral("user 8"), 500);
    log.refused(QStringLiteral("user 7"), 100);
    EXPECT_EQ(log.nextDue(), 100 + minute);
    log.refused(QStringLiteral("user 7"), 200);
    EXPECT_EQ(log.due(100 + minute).size(), 1);
    // user 7's next minute runs from its count's line; user 8's first minute ends first.
    EXPECT_EQ(log.nextDue(), 500 + minute);
    EXPECT_TRUE(log.due(500 + minute).isEmpty());
    EXPECT_TRUE(log.due(100 + 2 * minute).isEmpty());
    EXPECT_FALSE(log.nextDue()) << "minutes without refusals end the count";
}

// The server stops before a minute is over: what was counted is said then.
TEST(RefusalLog, EverythingCountedIsTakenAtOnce)
{
    RefusalLog log;
    for (qint64 at = 0; at < 5; ++at)
        log.refused(QStringLiteral("user 7"), at);
    log.refused(QStringLiteral("an owner that could not be found"), 6);
    const QList<RefusalLog::Count> counts = log.takeAll();
    ASSERT_EQ(counts.size(), 1);
    EXPECT_EQ(counts.first().who, QStringLiteral("user 7"));
    EXPECT_EQ(counts.first().refusals, 4);
    EXPECT_FALSE(log.nextDue());
    EXPECT_TRUE(log.refused(QStringLiteral("user 7"), 7)) << "a new start is logged at once";
}
