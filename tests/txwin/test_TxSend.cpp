/*
 * These tests follow data from WindowTransmit's Send through the queue and the transmit thread to
 * a peer that reads it back. They compare what arrives with the shared state the run keeps:
 * TxBuffer for waiting data, BytesLeftToSend for the run's remainder and ByteCountTX for the
 * total. Others end or hold a run by cancel, kill, break or a closed port. The peer can see the
 * last byte before the run has ended, so end-of-run state is checked after waiting for idle or for
 * the thread to stop.
 */
#include "TxWindowFixture.h"
#include "core/TerminalCore.h"

#include "connection/DataConnection.h"
#include "terminal/WinSendProgress.h"
#include "terminal/window/TxSender.h"
#include "terminal/window/WindowTransmit.h"
#include "transmit/TransmitThread.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using TxSend = TxWindowFixture;

TEST_F(TxSend, AMegabyteArrivesByteForByteWithTheProgressWindowOpenThenClosed)
{
    const QByteArray data = textOfSize(1 << 20);
    // A QPointer turns null when its window is destroyed, so the check at the end can accept
    // either a hidden or a deleted window.
    QList<QPointer<WinSendProgress>> opened;
    QObject::connect(&sender(), &TxSender::progressOpened,
                     [&](WinSendProgress *w) { opened.append(w); });
    window->transmit().Send(data);
    // Right after Send returns, nothing has yet been deducted from the count.
    EXPECT_EQ(window->core().tx().BytesLeftToSend, data.size());

    const QByteArray received = peer.read(data.size(), 60000);
    ASSERT_EQ(received.size(), data.size());
    EXPECT_EQ(QCryptographicHash::hash(received, QCryptographicHash::Sha256),
              QCryptographicHash::hash(data, QCryptographicHash::Sha256));
    ASSERT_TRUE(waitUntil([&] { return idle(); }, 5000));
    EXPECT_EQ(window->core().counters().ByteCountTX, quint64(data.size()));
    EXPECT_EQ(window->core().tx().BytesLeftToSend, 0);

    // This has to be an ASSERT, because the next line indexes the first element.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(waitUntil([&] { return opened[0].isNull() || !opened[0]->isVisible(); }, 2000));
    EXPECT_TRUE(peer.read(1, 100).isEmpty()); // nothing doubled
}

TEST_F(TxSend, ProgressWindowOpensOnlyAboveThePacketSizeUnlessSuppressed)
{
    // The window opens only when the data is larger than one packet: 64 bytes at size 64 fit, 65
    // do not. With size 0 read as 1, two bytes are already too many.
    struct Case
    {
        int packetSize;
        qsizetype bytes;
        bool suppress;
        bool opens;
    } cases[] = {{64, 64, false, false},
                 {64, 65, false, true},
                 {64, 65, true, false},
                 {0, 2, false, true}}; // a size below 1 reads as 1
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.packetSize << " " << c.bytes << " " << c.suppress);
        int opened = 0;
        auto link = QObject::connect(&sender(), &TxSender::progressOpened, [&] { ++opened; });
        sender().settings.TXPacketSize = c.packetSize;
        const QByteArray data = textOfSize(c.bytes);
        window->transmit().Send(data, true, false, c.suppress);
        EXPECT_EQ(peer.read(data.size(), 5000), data);
        // The next case changes the packet size, so the run of this one must be over first.
        ASSERT_TRUE(waitUntil([&] { return idle(); }, 5000));
        EXPECT_EQ(opened, c.opens ? 1 : 0);
        // The lambda holds a reference to this pass's counter. Left connected, it would write to a
        // dead variable during the next case.
        QObject::disconnect(link);
    }
}

TEST_F(TxSend, SendsQueuedDuringARunLeaveInALaterRunInOrder)
{
    sender().settings.TXPacketSize = 16;
    QByteArray all;
    // The pieces "0," to "39," add up to 110 bytes (10 of two bytes and 30 of three), sent in
    // packets of at most 16. Pumping briefly after each Send gives a run time to be under way when
    // the next piece is queued.
    for (int i = 0; i < 40; ++i) {
        const QByteArray piece = QByteArray::number(i) + ',';
        all += piece;
        window->transmit().Send(piece, true, false, true);
        TxTestPeer::pump(1);
        // The connection tick starts the next run while data waits.
        if (!window->core().tx().TxBuffer.isEmpty())
            window->transmit().StartTXthread();
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            // The last pieces may be queued after the final run of the loop has taken its data, so
            // the wait keeps starting runs until nothing is left.
            if (!window->core().tx().TxBuffer.isEmpty())
                window->transmit().StartTXthread();
            return idle();
        },
        5000));
    EXPECT_EQ(peer.read(all.size(), 5000), all);
}

TEST_F(TxSend, EmptyDataChangesNothingAndNullConnectionOnlyCountsAndEchoes)
{
    window->transmit().Send(QByteArray());
    EXPECT_TRUE(window->core().tx().TxBuffer.isEmpty());
    EXPECT_FALSE(thread().isRunning());
    EXPECT_EQ(window->core().counters().ByteCountTX, 0u);

    // With the Null type there is no device to write to. Send still counts, echoes and forwards
    // the bytes, but it queues nothing and starts no thread.
    window->tPort()->Close();
    window->tPort()->setConnectionType(DataConnection::Null);
    QByteArray echoed, forwarded;
    sender().settings.LocalEcho = true;
    sender().localEcho = [&](const QByteArray &b) { echoed += b; };
    sender().forward = [&](const QByteArray &b) { forwarded += b; };
    window->transmit().Send("abc");
    // The second argument is false, so "de" skips the local echo but is still forwarded and
    // counted: 3 + 2 = 5 bytes.
    window->transmit().Send("de", false);
    EXPECT_EQ(window->core().counters().ByteCountTX, 5u);
    EXPECT_EQ(window->core().tx().BytesLeftToSend, 0);
    EXPECT_TRUE(window->core().tx().TxBuffer.isEmpty());
    EXPECT_EQ(echoed, "abc");
    EXPECT_EQ(forwarded, "abcde");
    // Events are given time to run, so that a thread started late would be noticed.
    TxTestPeer::pump(20);
    EXPECT_FALSE(thread().isRunning());
}

TEST_F(TxSend, HeldBreakKeepsDataQueuedUntilCleared)
{
    window->core().flow().BreakIsSet = true;
    window->transmit().Send("held");
    TxTestPeer::pump(30);
    EXPECT_EQ(window->core().tx().TxBuffer, "held");
    EXPECT_TRUE(peer.read(1, 50).isEmpty());
    window->core().flow().BreakIsSet = false;
    // The run is started by hand here rather than left to the connection tick.
    window->transmit().StartTXthread();
    EXPECT_EQ(peer.read(4, 5000), "held");
}

TEST_F(TxSend, CancelStopsTheRunAndEmptiesTheQueue)
{
    const QByteArray data = textOfSize(1 << 20);
    QPointer<WinSendProgress> progress;
    QObject::connect(&sender(), &TxSender::progressOpened,
                     [&](WinSendProgress *w) { progress = w; });
    window->transmit().Send(data);
    // The peer takes a little and then stops reading: the pty fills and the run waits.
    const QByteArray first = peer.read(4096, 5000);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(progress);
    // This piece waits behind the run in progress, so cancelling has to clear the queue as well as
    // the rest of the run.
    window->transmit().Send("queued meanwhile");
    progress->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    EXPECT_TRUE(thread().Cancel);
    // Cancel is only a request, and the run ends some time later.
    ASSERT_TRUE(waitUntil([&] { return !thread().isRunning(); }, 5000));
    EXPECT_TRUE(window->core().tx().TxBuffer.isEmpty());
    EXPECT_EQ(window->core().tx().BytesLeftToSend, 0);
    EXPECT_TRUE(waitUntil([&] { return progress.isNull() || !progress->isVisible(); }, 2000));
    // Bytes already handed to the device still arrive. The total must stay short of the megabyte,
    // which shows that the rest was dropped.
    const QByteArray rest = peer.read(data.size(), 300);
    EXPECT_LT(first.size() + rest.size(), data.size());
    EXPECT_TRUE(data.startsWith(first));
}

TEST_F(TxSend, KillClosesTheProgressWindowAndForgetsIt)
{
    QPointer<WinSendProgress> progress;
    QObject::connect(&sender(), &TxSender::progressOpened,
                     [&](WinSendProgress *w) { progress = w; });
    window->transmit().Send(textOfSize(1 << 20));
    ASSERT_FALSE(peer.read(1024, 5000).isEmpty());
    ASSERT_TRUE(progress);
    window->transmit().KillTXthread();
    // Unlike a cancel, a kill has taken effect by the time it returns, so these checks do not
    // wait.
    EXPECT_FALSE(thread().isRunning());
    EXPECT_TRUE(thread().mWinSendProgress.isNull());
    EXPECT_TRUE(progress.isNull() || !progress->isVisible());
}

TEST_F(TxSend, ClosedConnectionEndsTheRun)
{
    // The delay per character keeps the 200 bytes under way long enough for the port to close in
    // the middle of the run.
    sender().settings.pacing.charDelayEnabled = true;
    sender().settings.pacing.charDelay = 2000;
    window->transmit().Send(textOfSize(200), true, false, true);
    ASSERT_EQ(peer.read(5, 5000).size(), 5);
    window->core().link().PortOpen = false;
    ASSERT_TRUE(waitUntil([&] { return !thread().isRunning(); }, 5000));
    EXPECT_EQ(window->core().tx().BytesLeftToSend, 0);
}
