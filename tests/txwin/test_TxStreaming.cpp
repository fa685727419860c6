/*
 * These tests send large blocks without pacing and check that the stream stays whole while it is
 * captured, halted, slowed, cancelled or carried over TCP. A test starts a run with Send, reads
 * part of it at the peer, changes a setting or flag that the run consults as it goes, and then
 * looks at what still arrives. Most sends suppress the progress window through Send's last
 * argument; the progress test leaves it on. The loops that send twice put the shared counters,
 * flags and leftover bytes back in order between passes.
 */
#include "LoopbackServer.h"
#include "TxWindowFixture.h"

#include "connection/DataConnection.h"
#include "core/TerminalCore.h"
#include "terminal/WinSendProgress.h"
#include "terminal/window/WindowTransmit.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

// Unpaced sends: whole packets leave in slices as the device drains, not one per turn.
using TxStreaming = TxWindowFixture;

// Also at a slow line rate: the device's queue alone paces a stream, and a packet the device
// takes in part still ends up captured whole under its own label.
TEST_F(TxStreaming, CaptureKeepsOneLabelPerPacketAndEchoShowsEveryByte)
{
    struct Captured
    {
        QByteArray bytes;
        QString label;
    };
    QList<Captured> captured;
    QByteArray echoed;
    sender().capture = [&](const QByteArray &b, const QString &label, bool) {
        captured.append({b, label});
    };
    sender().localEcho = [&](const QByteArray &b) { echoed += b; };
    // The test turns on local echo, its capture and the labels together, so that every packet
    // reaches the capture hook with its "Sent ..." text.
    window->core().settings().capture.CaptureLocalEcho = true;
    window->core().settings().capture.CaptureLabelRXTX = true;
    sender().settings.LocalEcho = true;
    sender().settings.TXPacketSize = 1000;
    // 300,240 bytes at 1000 a packet make 300 full packets and one of 240, hence the 301 captures
    // and the different last label.
    const QByteArray data = textOfSize(300 * 1000 + 240);
    for (const char *rate : {"4000000", "115200"}) {
        SCOPED_TRACE(rate);
        window->SetParameter(QStringLiteral("BaudRate"), QString::fromLatin1(rate));
        // Both collectors and the counter keep adding up across sends, so they are cleared before
        // each rate.
        captured.clear();
        echoed.clear();
        window->core().counters().ByteCountTX = 0;
        window->transmit().Send(data, true, false, true);
        // Comparing inside EXPECT_TRUE keeps a failure from printing 300 KB of data.
        EXPECT_TRUE(peer.read(data.size(), 10000) == data);
        ASSERT_TRUE(waitUntil([&] { return idle(); }, 5000));

        ASSERT_EQ(captured.size(), 301);
        QByteArray joined;
        for (qsizetype i = 0; i < captured.size(); ++i) {
            joined += captured[i].bytes;
            EXPECT_EQ(captured[i].label, i < 300 ? "Sent 1000 Bytes:" : "Sent 240 Bytes:") << i;
        }
        EXPECT_TRUE(joined == data);
        EXPECT_TRUE(echoed == data);
        EXPECT_EQ(window->core().counters().ByteCountTX, quint64(data.size()));
        EXPECT_EQ(window->core().tx().BytesLeftToSend, 0);
    }
}

TEST_F(TxStreaming, FlowHaltStopsTheStreamAndReleaseResumesItWithNothingLostOrDoubled)
{
    window->core().settings().connection.UseSoftwareSupportedFlowControl = true;
    // The tick lifts an XOFF halt whenever software flow control is off.
    window->core().settings().connection.FlowControlXON = true;
    window->tPort()->setFlowControlXON(true);
    const QByteArray data = textOfSize(4 << 20);
    window->transmit().Send(data, true, false, true);
    // Some data must arrive first, so that the halt falls in the middle of a stream and not before
    // it.
    QByteArray received = peer.read(64 * 1024, 5000);
    ASSERT_FALSE(received.isEmpty());
    window->core().flow().TxFlowHaltedXOFF = true;
    // What was under way still arrives; then the line stays quiet.
    received += peer.read(data.size(), 300);
    const qsizetype atHalt = received.size();
    // By now the bytes under way have been read, so even a single late byte means that the halt
    // leaks.
    const QByteArray late = peer.read(1, 300);
    EXPECT_TRUE(late.isEmpty());
    received += late;
    EXPECT_LT(atHalt, data.size());
    // A halt makes the run wait and does not end it, so the release can carry on from the same
    // place.
    EXPECT_TRUE(thread().isRunning());
    window->core().flow().TxFlowHaltedXOFF = false;
    received += peer.read(data.size() - atHalt, 20000);
    EXPECT_EQ(received.size(), data.size());
    EXPECT_TRUE(received == data);
    ASSERT_TRUE(waitUntil([&] { return idle(); }, 5000));
}

TEST_F(TxStreaming, ProgressReachesTheEndAndBytesLeftFallsAsSlicesLeave)
{
    sender().settings.TXPacketSize = 100;
    QPointer<WinSendProgress> progress;
    QObject::connect(&sender(), &TxSender::progressOpened,
                     [&](WinSendProgress *w) { progress = w; });
    // The window closes itself soon after the run: read its fields as the run ends.
    bool ended = false;
    int lastValue = -1;
    QString lastText;
    // The fields are copied inside the finished signal, while the window may still exist. The
    // guard covers the case where it is already gone.
    QObject::connect(&thread(), &Platform::CooperativeThread::finished, [&] {
        ended = true;
        if (progress) {
            lastValue = progress->ProgVal;
            lastText = progress->ProgText;
        }
    });
    const QByteArray data = textOfSize(1 << 20);
    window->transmit().Send(data);
    QList<int> left;
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    while (received.size() < data.size() && clock.elapsed() < 30000) {
        const QByteArray got = peer.read(data.size() - received.size(), 50);
        // Silence after the run has ended means no more will come. Leaving the loop lets the
        // comparison below fail at once instead of waiting out the 30 seconds.
        if (got.isEmpty() && ended)
            break;
        received += got;
        left.append(window->core().tx().BytesLeftToSend);
    }
    EXPECT_TRUE(received == data);
    ASSERT_TRUE(waitUntil([&] { return idle() && ended; }, 5000));
    // Progress runs on a scale of 0 to 1000, so 1000 goes with the text "100%".
    EXPECT_EQ(lastValue, 1000);
    EXPECT_EQ(lastText, "Sending...  100%");
    // Reading the samples backwards turns "never grows" into "sorted upwards". Samples of 900,
    // 500, 500, 0 pass, while 500 followed by 900 fails.
    EXPECT_TRUE(std::is_sorted(left.rbegin(), left.rend())) << "never grows during a run";
    EXPECT_EQ(window->core().tx().BytesLeftToSend, 0);
}

TEST_F(TxStreaming, PacketDelayTurnedOnMidwayPacesTheRestPacketByPacket)
{
    sender().settings.TXPacketSize = 1000;
    const QByteArray data = textOfSize(2 << 20);
    window->transmit().Send(data, true, false, true);
    QByteArray received = peer.read(100 * 1000, 5000);
    ASSERT_FALSE(received.isEmpty());
    // The run is already under way, so it has to pick up the new pacing without being restarted.
    sender().settings.pacing.packetDelayEnabled = true;
    sender().settings.pacing.packetDelay = 100000;
    // The slice under way drains at once; after it, one packet per tenth of a second.
    received += peer.read(data.size(), 300);
    const qsizetype before = received.size();
    // At one 1000-byte packet every 100 ms, a window of 450 ms sees four or five packets. The
    // bounds of 1000 and 6000 leave room for timing on either side.
    const QList<TimedRead> paced = peer.readTimed(data.size(), 450);
    const qsizetype pacedBytes = TxTestPeer::joined(paced).size();
    EXPECT_GE(pacedBytes, 1000);
    EXPECT_LE(pacedBytes, 6000);
    EXPECT_LT(before + pacedBytes, data.size());
    received += TxTestPeer::joined(paced);
    EXPECT_TRUE(data.startsWith(received));
    // At ten packets a second, each remaining megabyte would take well over a minute and a half,
    // so the run is killed instead of waited for.
    window->transmit().KillTXthread();
}

TEST_F(TxStreaming, ClosedConnectionOrCancelEndsAStream)
{
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "closed");
        // The "closed" pass leaves the port flag down, and the "cancel" pass needs it up again to
        // send.
        window->core().link().PortOpen = true;
        window->transmit().Send(textOfSize(8 << 20), true, false, true);
        ASSERT_FALSE(peer.read(8192, 5000).isEmpty()); // then the peer stops reading
        if (cancel)
            thread().Cancel = true;
        else
            window->core().link().PortOpen = false;
        ASSERT_TRUE(waitUntil([&] { return !thread().isRunning(); }, 5000));
        EXPECT_EQ(window->core().tx().BytesLeftToSend, 0);
        // The loop empties the line on purpose. Bytes left from the first pass would satisfy the
        // opening read of the second one before its own stream had started.
        while (!peer.read(1 << 20, 100).isEmpty()) {
        }
    }
}

TEST_F(TxStreaming, AStreamOverTcpArrivesWholeWithTheSocketQueueBounded)
{
    // The runner is static and outlives this test's connection, so the last line of the test puts
    // an empty one back. Until then a ping yields empty text without running anything.
    DataConnection::setPingRunner([](const QStringList &, int) { return QString(); });
    LoopbackServer server(false);
    DataConnection *port = window->tPort();
    // The fixture's connection is closed before its type, address and port change, and is then
    // opened afresh with the new settings.
    port->Close();
    port->setConnectionType(DataConnection::TCP);
    port->setTCPAddress(QStringLiteral("127.0.0.1"));
    port->setTCPPort(server.port());
    ASSERT_TRUE(port->Connect());
    ASSERT_TRUE(server.waitForClient());
    qint64 mostQueued = 0;
    QTimer watch;
    // The timer samples the socket's queue while events are processed during the wait below. Had
    // the sender written all 6 MiB at once, the samples would climb far above the 1 MiB limit.
    QObject::connect(&watch, &QTimer::timeout,
                     [&] { mostQueued = qMax(mostQueued, port->TXBytesLeftToSend()); });
    watch.start(1);
    const QByteArray data = textOfSize(6 << 20);
    window->transmit().Send(data, true, false, true);
    ASSERT_TRUE(server.waitForBytes(data.size(), 30000));
    EXPECT_TRUE(server.received() == data);
    ASSERT_TRUE(waitUntil([&] { return idle(); }, 5000));
    EXPECT_EQ(window->core().counters().ByteCountTX, quint64(data.size()));
    // The socket never holds the whole send: a cancel or halt leaves little under way.
    EXPECT_LE(mostQueued, 1 << 20);
    port->Close();
    DataConnection::setPingRunner({});
}
