#include "TxWindowFixture.h"

#include "connection/DataConnection.h"
#include "core/TerminalCore.h"
#include "terminal/window/WindowTransmit.h"

#include <QElapsedTimer>

#include <algorithm>

#include <gtest/gtest.h>

using TxPacing = TxWindowFixture;

namespace {

// The gaps between consecutive reads, in ms, each with the time the test's thread waited for a
// CPU before the earlier read: that read, or the write before it, may have been late by as much,
// which shortens the gap seen without the program having sent sooner.
QList<qint64> gapsOf(const QList<TimedRead> &reads)
{
    QList<qint64> gaps;
    for (qsizetype i = 1; i < reads.size(); ++i)
        gaps.append(reads[i].atMs - reads[i - 1].atMs + reads[i - 1].waitedMs);
    return gaps;
}

// How long the test's thread waited for a CPU while the reads came: it stretches a run by as
// much.
qint64 waitedOf(const QList<TimedRead> &reads)
{
    qint64 waited = 0;
    for (const TimedRead &r : reads)
        waited += r.waitedMs;
    return waited;
}

} // namespace

TEST_F(TxPacing, CharacterDelaySpacesEveryByte)
{
    sender().settings.pacing.charDelayEnabled = true;
    sender().settings.pacing.charDelay = 20000;
    const QByteArray data = "abcdefghij";
    window->transmit().Send(data);
    const QList<TimedRead> reads = peer.readTimed(data.size(), 5000);
    EXPECT_EQ(TxTestPeer::joined(reads), data);
    ASSERT_EQ(reads.size(), data.size()); // each byte left alone
    // A late read at the peer shortens one gap and lengthens the one before it, so the span and
    // the median gap are what the delay must hold to.
    QList<qint64> gaps = gapsOf(reads);
    std::sort(gaps.begin(), gaps.end());
    EXPECT_GE(gaps.at(gaps.size() / 2), 15) << "median gap in ms";
    const qint64 span = reads.last().atMs - reads.first().atMs;
    EXPECT_GE(span + reads.first().waitedMs, 9 * 15);
    EXPECT_LT(span, 9 * 20 * 5 + waitedOf(reads)) << waitedOf(reads) << " ms waited for a CPU";
}

TEST_F(TxPacing, LineDelayCutsChunksAtLineCharacters)
{
    sender().settings.pacing.lineDelayEnabled = true;
    sender().settings.pacing.lineDelay = 60000;
    sender().settings.pacing.lineDelayChars = "\n";
    const QByteArray data = "one\ntwo\nthree\n";
    window->transmit().Send(data);
    const QList<TimedRead> reads = peer.readTimed(data.size(), 5000);
    ASSERT_EQ(TxTestPeer::joined(reads), data);
    ASSERT_EQ(reads.size(), 3);
    EXPECT_EQ(reads[0].bytes, "one\n");
    EXPECT_EQ(reads[1].bytes, "two\n");
    for (qint64 gap : gapsOf(reads))
        EXPECT_GE(gap, 50);
}

TEST_F(TxPacing, PacketDelaySeparatesWholePacketsInOrder)
{
    sender().settings.TXPacketSize = 4;
    sender().settings.pacing.packetDelayEnabled = true;
    sender().settings.pacing.packetDelay = 50000;
    const QByteArray data = "0123456789";
    window->transmit().Send(data, true, false, true);
    const QList<TimedRead> reads = peer.readTimed(data.size(), 5000);
    ASSERT_EQ(TxTestPeer::joined(reads), data);
    ASSERT_EQ(reads.size(), 3);
    EXPECT_EQ(reads[0].bytes, "0123");
    EXPECT_EQ(reads[1].bytes, "4567");
    EXPECT_EQ(reads[2].bytes, "89");
    for (qint64 gap : gapsOf(reads))
        EXPECT_GE(gap, 40);
}

TEST_F(TxPacing, XoffHaltsAndXonResumesWithNothingLostOrDoubled)
{
    // The receive path's part: the last flow byte of the peer's data sets or clears the halt.
    QObject::connect(window->tPort(), &DataConnection::DataReceived, window, [this] {
        const QByteArray in = window->tPort()->ReadAll();
        const qsizetype off = in.lastIndexOf('\x13'), on = in.lastIndexOf('\x11');
        if (off >= 0 || on >= 0)
            window->core().flow().TxFlowHaltedXOFF = off > on;
    });
    // The tick lifts an XOFF halt whenever software flow control is off.
    window->core().settings().connection.FlowControlXON = true;
    window->tPort()->setFlowControlXON(true);
    sender().settings.pacing.charDelayEnabled = true;
    sender().settings.pacing.charDelay = 2000;
    const QByteArray data = textOfSize(300);
    window->transmit().Send(data, true, false, true);
    QByteArray received = peer.read(20, 5000);
    ASSERT_TRUE(pty.writeMaster("\x13"));
    ASSERT_TRUE(waitUntil([&] { return window->core().flow().TxFlowHaltedXOFF; }, 2000));
    received += peer.read(data.size(), 100); // at most what was under way
    const qsizetype atHalt = received.size();
    EXPECT_TRUE(peer.read(1, 300).isEmpty());
    ASSERT_TRUE(pty.writeMaster("\x11"));
    received += peer.read(data.size() - atHalt, 10000);
    EXPECT_EQ(received, data);
    EXPECT_LT(atHalt, data.size());
}

TEST_F(TxPacing, RemoteEchoWaitHoldsEachByteUntilItsEchoCame)
{
    sender().settings.pacing.waitForRemoteEcho = true;
    window->core().settings().transmit.RemoteEchoTimeout = 0; // wait for ever
    const QByteArray data = "hello";
    window->transmit().Send(data);
    QByteArray received;
    for (char c : data) {
        const QByteArray got = peer.read(1, 3000);
        ASSERT_EQ(got, QByteArray(1, c));
        received += got;
        EXPECT_TRUE(peer.read(1, 80).isEmpty()) << "sent before the echo";
        ASSERT_TRUE(pty.writeMaster(got.toUpper())); // devices often echo in another case
    }
    EXPECT_EQ(received, data);
    EXPECT_TRUE(waitUntil([&] { return !thread().isRunning(); }, 3000));
    EXPECT_FALSE(window->core().flow().WaitingForRemoteEcho);
}

TEST_F(TxPacing, RemoteEchoWaitTimesOutOnASilentPeer)
{
    sender().settings.pacing.waitForRemoteEcho = true;
    window->core().settings().transmit.RemoteEchoTimeout = 50000;
    const QByteArray data = "abcd";
    QElapsedTimer clock;
    clock.start();
    window->transmit().Send(data);
    EXPECT_EQ(peer.read(data.size(), 5000), data);
    ASSERT_TRUE(waitUntil([&] { return !thread().isRunning(); }, 5000));
    EXPECT_GE(clock.elapsed(), 4 * 45);
}
