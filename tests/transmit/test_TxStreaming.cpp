/*
 * Checks the arithmetic of transmit pacing without a port, then a real timer. The TxPacer tests
 * are tables of inputs and results: whether sending may stream, which packets a partial write
 * reached and where the next delay starts counting. The TxWakeTimer tests arm a timer with an
 * absolute time in µs and turn the event loop in firedAt until it fires or a limit passes.
 */
#include "transmit/TxPacer.h"
#include "transmit/TxWakeTimer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

TEST(TxStreamingTest, OnlyRunsWithoutAnyPacingStream)
{
    struct Case
    {
        const char *name;
        void (*set)(TxPacingSettings &);
        // Goes to streams() as an argument of its own, so the "driver wait" row leaves the
        // settings at their defaults.
        bool xmitWait;
        bool streams;
    } cases[] = {
        {"nothing", [](TxPacingSettings &) {}, false, true},
        {"driver wait", [](TxPacingSettings &) {}, true, false},
        {"packet delay", [](TxPacingSettings &s) { s.packetDelayEnabled = true; }, false, false},
        {"char delay", [](TxPacingSettings &s) { s.charDelayEnabled = true; }, false, false},
        {"line delay", [](TxPacingSettings &s) { s.lineDelayEnabled = true; }, false, false},
        {"echo wait", [](TxPacingSettings &s) { s.waitForRemoteEcho = true; }, false, false},
        // A delay value whose switch is off paces nothing.
        {"values only", [](TxPacingSettings &s) { s.packetDelay = s.charDelay = 500; }, false,
         true},
    };
    for (const Case &c : cases) {
        TxPacingSettings s;
        c.set(s);
        EXPECT_EQ(TxPacer::streams(s, c.xmitWait), c.streams) << c.name;
    }
}

TEST(TxStreamingTest, AWriteCountsThePacketsItReachesAPartOneIncluded)
{
    TxPacer pacer(1050, 100); // ten whole packets and one of 50 bytes
    struct Case
    {
        // first is a packet index, taken the bytes written from that packet's start, end the
        // offset behind the last packet reached. From packet 3, 350 bytes cover offsets 300 to
        // 649, which touches packets 3 to 6: four packets, ending at 700.
        qsizetype first;
        qint64 taken;
        qsizetype packets;
        qsizetype end;
    } cases[] = {
        {0, 100, 1, 100},  {0, 101, 2, 200},      {0, 1, 1, 100},
        {3, 350, 4, 700},  {0, 0, 0, 0},          {0, -1, 0, 0},
        {10, 50, 1, 1050}, {9, 1 << 20, 2, 1050}, {0, 1050, 11, 1050},
    };
    for (const Case &c : cases) {
        const qsizetype n = pacer.packetsReached(c.first, c.taken);
        EXPECT_EQ(n, c.packets) << c.first << " " << c.taken;
        // Rows that reach no packet have no end to ask for; their 0 is not compared.
        if (n > 0) {
            EXPECT_EQ(pacer.endOfPackets(c.first, n), c.end) << c.first << " " << c.taken;
        }
    }
    EXPECT_EQ(TxPacer(0, 100).packetsReached(0, 1000), 0);
}

TEST(TxStreamingTest, DeadlinesFollowOnUnlessAChunkLeftMuchLater)
{
    struct Case
    {
        const char *name;
        qint64 previousDeadline;
        qint64 previousDelay;
        qint64 now;
        // The old deadline is kept while now is at most a quarter of the previous delay past it,
        // capped at 1000 µs. After 3000 the limit is 750: 10750 still gives 10000, 10751 starts
        // afresh. No deadline (-1) or a now before it also starts at now.
        qint64 start;
    } cases[] = {
        {"first chunk", -1, 0, 5000, 5000},
        {"a turn late", 10000, 3000, 10040, 10000},
        {"a quarter of the delay late", 10000, 3000, 10750, 10000},
        {"later than that", 10000, 3000, 10751, 10751},
        {"long delays tolerate a millisecond", 10000, 500000, 11000, 10000},
        {"... and no more", 10000, 500000, 11001, 11001},
        {"no delay before", 10000, 0, 10001, 10001},
        {"early (a cancelled wait)", 10000, 3000, 9000, 9000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TxPacer::nextStart(c.previousDeadline, c.previousDelay, c.now), c.start)
            << c.name;
}

// Runs the event loop until the timer fires or limitMs pass; returns when it fired (µs).
qint64 firedAt(TxWakeTimer &timer, int limitMs)
{
    qint64 at = -1;
    auto link = QObject::connect(&timer, &TxWakeTimer::woken, [&] { at = TxWakeTimer::now(); });
    QElapsedTimer clock;
    clock.start();
    while (at < 0 && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // The lambda refers to a local of this call while the timer lives on, so the link must go
    // before returning.
    QObject::disconnect(link);
    return at;
}

TEST(TxWakeTimerTest, WakesNotBeforeItsDeadlineAndOnlyWhenArmed)
{
    TxWakeTimer timer;
    ASSERT_TRUE(timer.isValid());
    const qint64 deadline = TxWakeTimer::now() + 20000;
    ASSERT_TRUE(timer.wakeAt(deadline));
    const qint64 at = firedAt(timer, 2000);
    ASSERT_GE(at, 0);
    EXPECT_GE(at, deadline);
    EXPECT_LT(at - deadline, 1000000) << "generous: only a hang fails";

    // A deadline in the past fires at once; a stopped timer stays quiet.
    ASSERT_TRUE(timer.wakeAt(TxWakeTimer::now() - 1000));
    EXPECT_GE(firedAt(timer, 2000), 0);
    ASSERT_TRUE(timer.wakeAt(TxWakeTimer::now() + 10000));
    timer.stop();
    // A negative result means it did not fire; 60 ms is well past the 10 ms deadline.
    EXPECT_LT(firedAt(timer, 60), 0);
}

TEST(TxWakeTimerTest, RearmingMovesTheDeadline)
{
    TxWakeTimer timer;
    const qint64 start = TxWakeTimer::now();
    ASSERT_TRUE(timer.wakeAt(start + 5000));
    ASSERT_TRUE(timer.wakeAt(start + 40000)); // later: the first time no longer counts
    const qint64 at = firedAt(timer, 2000);
    ASSERT_GE(at, 0);
    EXPECT_GE(at, start + 40000);
}

} // namespace
