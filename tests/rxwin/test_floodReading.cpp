// A flood through a pty into a window whose tick is stopped: the port reads a bounded stretch
// ahead, a full one is taken at once, and the full redraws it asks for come once per refresh
// interval, counting the one the tick made meanwhile.
#include "ReceiveWindowHarness.h"

#include "connection/DataConnection.h"
#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "terminal/MonotonicClock.h"
#include "terminal/window/ReceiveState.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/winTerm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

namespace {

// Writes what the pty takes now of size bytes of text, from sent on; the new count.
qint64 writeSome(int master, qint64 sent, qint64 size)
{
    static const QByteArray line("a line of received text, much like a log's\r\n");
    QByteArray chunk;
    while (chunk.size() < 16384)
        chunk += line;
    pollfd p{master, POLLOUT, 0};
    if (sent >= size || ::poll(&p, 1, 0) <= 0)
        return sent;
    const ssize_t n =
        ::write(master, chunk.constData(), size_t(qMin<qint64>(chunk.size(), size - sent)));
    return sent + qMax<ssize_t>(n, 0);
}

TEST(FloodReading, AFullReadBufferIsTakenWithoutTheTickAndHeldBounded)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    constexpr qint64 total = 12 << 20;
    qint64 sent = 0;
    qint64 mostHeld = 0;
    QElapsedTimer deadline;
    deadline.start();
    // No tick runs: only a full read buffer gets the bytes read.
    while (w->core().counters().ByteCountRX < quint64(total) - (2 << 20) &&
           deadline.elapsed() < 30000) {
        sent = writeSome(h.pty().masterFd(), sent, total);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        mostHeld = qMax(mostHeld, w->tPort()->RXBytesAvailable());
    }
    EXPECT_GE(w->core().counters().ByteCountRX, quint64(total) - (2 << 20));
    EXPECT_LE(mostHeld, (1 << 20) + (64 << 10));
    // The rest comes with the tick, and nothing is lost.
    while (sent < total && deadline.elapsed() < 30000) {
        sent = writeSome(h.pty().masterFd(), sent, total);
        h.tick();
    }
    EXPECT_TRUE(h.tickUntil([&] { return w->core().counters().ByteCountRX == quint64(total); }));
}

// Once a flood that filled the read buffer stops, the rest is taken without waiting for a tick.
TEST(FloodReading, WhatAFloodLeavesBelowAFullBufferIsTakenWhenItStops)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->ConnectionTimer()->stop(); // no tick at all
    constexpr qint64 total = (5 << 20) / 2 + 4321;
    qint64 sent = 0;
    QElapsedTimer deadline;
    deadline.start();
    while (sent < total && deadline.elapsed() < 30000) {
        sent = writeSome(h.pty().masterFd(), sent, total);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_EQ(sent, total);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return w->core().counters().ByteCountRX == quint64(total); }, 10000))
        << w->core().counters().ByteCountRX << " of " << total;
}

// Under the direct display a loop-back's flood steps are spaced a little. A read buffer that is
// due (full, or a full one's flood paused) holds the sender back: it is taken on the next turn all
// the same, even when a spaced step is already waiting.
TEST(FloodReading, UnderTheDirectDisplayADueReadBufferDoesNotWaitOutTheSpacing)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->ConnectionTimer()->stop();
    w->core().settings().receive.DirectRXtoTextDisplay = true;
    ASSERT_TRUE(w->receive().usesDirectDisplay());
    const QByteArray bytes(1000, 'x');
    ASSERT_EQ(::write(h.pty().masterFd(), bytes.constData(), size_t(bytes.size())), bytes.size());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return w->core().flow().RXDataAvailable &&
                   w->tPort()->RXBytesAvailable() == bytes.size();
        },
        5000));
    ASSERT_EQ(w->core().counters().ByteCountRX, 0u);
    // The last step took a flood's block just now: a step asked for now waits for the spacing.
    ReceiveState &state = w->receive().receiveState();
    state.lastStepLarge = true;
    state.lastStepMs = qint64(monotonicMs());
    ReceiveState::receiveSoon(*w);
    ReceiveState::receiveSoon(*w, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->core().counters().ByteCountRX, quint64(bytes.size()));
}

// Blocks read as they come ask for a full redraw at the refresh interval; a redraw the tick made
// meanwhile counts, so none follows it sooner than that.
TEST(FloodReading, NoFullRedrawFollowsTheTicksOwnSoonerThanTheRefreshInterval)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->setRefreshInterval(300);
    w->ConnectionTimer()->stop(); // ticks only by hand
    QList<qint64> redraws;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(w->dataViews().txtData()->document(), &QTextDocument::contentsChange,
                     [&] { redraws.append(clock.elapsed()); });
    // A block read as it comes (a loop-back's): its redraw is due at the refresh interval.
    w->core().settings().receive.LoopbackRXData = true;
    ASSERT_TRUE(h.pty().writeMaster("first\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->core().counters().ByteCountRX == 7; }, 5000));
    // A third of the interval later the tick reads the next block and redraws.
    QTest::qWait(100);
    w->core().settings().receive.LoopbackRXData = false;
    ASSERT_EQ(::write(h.pty().masterFd(), "second\r\n", 8), 8);
    h.tick();
    ASSERT_EQ(w->core().counters().ByteCountRX, 15u);
    ASSERT_FALSE(redraws.isEmpty());
    const qint64 tickRedraw = redraws.constLast();
    // Another block read as it comes.
    w->core().settings().receive.LoopbackRXData = true;
    ASSERT_TRUE(h.pty().writeMaster("third\r\n"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return w->dataViews().txtData()->toPlainText().contains(QStringLiteral("third")); },
        5000));
    for (const qint64 at : std::as_const(redraws)) {
        if (at > tickRedraw) {
            EXPECT_GE(at - tickRedraw, 300 - 5) << at;
        }
    }
}

} // namespace
