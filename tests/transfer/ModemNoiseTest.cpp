// Line noise and lost, doubled or refused answers around the blocks and the end of a transfer: a
// send never reports success for a file the receiver did not get whole, a burst of noise costs
// one retry, and the end is given soon when the receiver's last answer never comes.
#include "FileBytes.h"
#include "StandardReceiver.h"
#include "VirtualLine.h"

#include "transfer/ModemBlock.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

using Plan = StandardReceiver::Plan;

constexpr int FileSize = 20380; // 20 blocks of 1 KB, the last one short

// What the receiver keeps of the file: whole blocks, the last one padded.
QByteArray padded(const QByteArray &data)
{
    return data + QByteArray((1024 - data.size() % 1024) % 1024, ModemBlock::SUB);
}

QList<qint64> timesOf(const ModemEnd &end, char byte)
{
    QList<qint64> times;
    for (const auto &write : end.writes) {
        if (write.second == QByteArray(1, byte))
            times.append(write.first);
    }
    return times;
}

int linesStarting(const QStringList &log, const QString &prefix)
{
    return int(std::count_if(log.begin(), log.end(),
                             [&](const QString &line) { return line.startsWith(prefix); }));
}

struct Send
{
    QTemporaryDir dir;
    QByteArray data = FileBytes::random(FileSize, 7);
    ModemEnd sender;
    StandardReceiver receiver;
    qint64 end = 0;

    explicit Send(int mode)
        : sender(mode)
        , receiver(mode == ModemState::YMODEM)
    {
        sender.send({FileBytes::write(dir.filePath("file.bin"), data)});
    }
    void run() { end = VirtualLine(sender, receiver.peer).run(); }
    qint64 success() const { return sender.state.mMode == ModemState::YMODEM ? 1 : 20 * 1024; }
};

TEST(ModemNoise, NoPlanOfAnswersEndsASendInSuccessWithAShortFile)
{
    struct Case
    {
        const char *name;
        QMap<int, Plan> plans;
        int errorsAtMost;
    };
    const Case cases[] = {
        {"noise, first block", {{1, Plan::Noise}}, 1},
        {"noise, middle block", {{10, Plan::Noise}}, 1},
        {"noise, last block", {{20, Plan::Noise}}, 1},
        {"24 bytes of noise, middle block", {{10, Plan::Burst}}, 1},
        {"NAK, first block", {{1, Plan::Nak}}, 1},
        {"NAK, last block", {{20, Plan::Nak}}, 1},
        {"lost ACK, first block", {{1, Plan::LostAck}}, 1},
        {"lost ACK, middle block", {{10, Plan::LostAck}}, 1},
        {"lost ACK, last block", {{20, Plan::LostAck}}, 1},
        {"doubled ACK, first block", {{1, Plan::DoubledAck}}, 0},
        {"doubled ACK, middle block", {{10, Plan::DoubledAck}}, 0},
        {"doubled ACK, second to last block", {{19, Plan::DoubledAck}}, 0},
        {"doubled ACK, last block", {{20, Plan::DoubledAck}}, 0},
        // Stale answers to copies of block 19 must not pass for the answers to block 20 and EOT.
        {"noise before block 19's ACK, NAK of block 20", {{19, Plan::Noise}, {20, Plan::Nak}}, 2},
        {"doubled ACK of block 19, NAK of block 20", {{19, Plan::DoubledAck}, {20, Plan::Nak}}, 1},
        {"24 bytes before block 19's ACK, NAK of block 20",
         {{19, Plan::Burst}, {20, Plan::Nak}},
         2},
    };
    for (const int mode : {int(ModemState::XMODEM1K), int(ModemState::YMODEM)}) {
        for (const Case &c : cases) {
            const std::string name =
                std::string(c.name) + (mode == ModemState::YMODEM ? ", YMODEM" : "");
            Send t(mode);
            t.receiver.plans = c.plans;
            t.run();
            EXPECT_EQ(t.receiver.data, padded(t.data)) << name;
            EXPECT_TRUE(t.receiver.tookEot) << name;
            EXPECT_EQ(t.sender.state.Status, t.success()) << name;
            EXPECT_EQ(t.receiver.outOfStep, 0) << name;
            EXPECT_LE(linesStarting(t.sender.state.Log, "send error"), c.errorsAtMost) << name;
        }
    }
}

// A receiver whose answer to the end never comes (it left as it answered, the answer was lost):
// the end goes again, and a send whose end was never confirmed is no success; the result comes
// within 4 s. In a batch every file's end was confirmed before the block that ends the batch.
TEST(ModemNoise, AnEndNeverAnsweredIsNoSuccessAndComesSoon)
{
    for (const int mode : {int(ModemState::XMODEM1K), int(ModemState::YMODEM)}) {
        Send t(mode);
        t.receiver.silentAtEnd = true;
        t.run();
        EXPECT_EQ(t.receiver.data, padded(t.data)) << mode;
        EXPECT_TRUE(timesOf(t.sender, ModemBlock::CAN).isEmpty()) << mode;
        if (mode == ModemState::YMODEM) {
            EXPECT_EQ(t.sender.state.Status, 1);
            EXPECT_EQ(t.sender.state.Log.constLast(), "send: the end of the batch got no answer");
            EXPECT_LE(t.end - t.sender.writes.constLast().first, 2000);
            continue;
        }
        EXPECT_EQ(t.sender.state.Status, ModemState::Failed);
        EXPECT_EQ(t.sender.state.Log.constLast(),
                  "send: sent, the end not confirmed: EOT got no answer 2 times; every block was "
                  "acknowledged, 20480 bytes");
        EXPECT_TRUE(t.sender.state.GetSnapshot().value("EndUnconfirmed").toBool());
        const QList<qint64> eots = timesOf(t.sender, ModemBlock::EOT);
        ASSERT_EQ(eots.size(), 2);
        EXPECT_LT(t.end - eots.constFirst(), 4000);
    }
}

// The first EOT lost on the way (noise, a relay), or answered with NAK only seconds later by a
// receiver that then asks again every ten seconds: the end goes again, the receiver takes it, and
// only then is the send a success.
TEST(ModemNoise, ALostOrLateAnsweredEndStillGetsItsEot)
{
    struct Case
    {
        const char *name;
        bool firstEotLost;
        qint64 nakAfterMs;
        bool throwsAwayBeforeNak;
    };
    const Case cases[] = {
        {"first EOT lost", true, -1, false},
        {"NAK 0.3 s late", false, 300, true},
        {"NAK 1.7 s late, reading on", false, 1700, false},
        {"NAK 1.7 s late, input thrown away", false, 1700, true},
        {"NAK 2.5 s late, reading on", false, 2500, false},
        {"NAK 2.5 s late, input thrown away", false, 2500, true},
        {"NAK 3 s late, reading on", false, 3000, false},
        {"NAK 3 s late, input thrown away", false, 3000, true},
    };
    for (const int mode : {int(ModemState::XMODEM1K), int(ModemState::YMODEM)}) {
        for (const Case &c : cases) {
            const std::string name =
                std::string(c.name) + (mode == ModemState::YMODEM ? ", YMODEM" : "");
            Send t(mode);
            t.receiver.eotNakAfterMs = c.nakAfterMs;
            t.receiver.throwsAwayBeforeNak = c.throwsAwayBeforeNak;
            VirtualLine line(t.sender, t.receiver.peer);
            bool dropped = false;
            line.aToB = [&](const QByteArray &bytes, qint64) {
                const bool drop = c.firstEotLost && !dropped && bytes == "\x04";
                dropped = dropped || drop;
                return drop ? QByteArray() : bytes;
            };
            line.run();
            EXPECT_TRUE(t.receiver.tookEot) << name;
            EXPECT_EQ(t.receiver.data, padded(t.data)) << name;
            EXPECT_EQ(t.sender.state.Status, t.success())
                << name << "\n"
                << t.sender.state.Log.join('\n').toStdString();
            EXPECT_TRUE(timesOf(t.sender, ModemBlock::CAN).isEmpty()) << name;
        }
    }
}

// A long block refused again and again, as on a noisy line, sends the next blocks short, which
// such a line passes far more often; the block refused keeps its size and number. Once short
// blocks pass one after another, long ones go again.
TEST(ModemNoise, ALongBlockRefusedThriceShortensTheBlocksAfterIt)
{
    for (const int mode : {ModemState::XMODEM1K, ModemState::YMODEM}) {
        Send t(mode);
        const auto answer = t.receiver.peer.react;
        int refused = 0;
        t.receiver.peer.react = [&](const QByteArray &got, qint64 now) {
            if (got.size() == 1029 && got.at(1) == 2 && refused < 3) {
                ++refused;
                return QByteArray(1, ModemBlock::NAK);
            }
            return answer(got, now);
        };
        t.run();
        EXPECT_EQ(t.sender.state.Status, t.success()) << mode;
        EXPECT_EQ(t.receiver.data, padded(t.data)) << mode;
        QList<int> sizes;
        for (const auto &write : t.sender.writes) {
            if (write.second.size() > 1 && write.second.at(1) != 0)
                sizes.append(int(write.second.size()));
        }
        // Block 1 once and block 2 four times long, 32 short ones, then long ones to the end:
        // 20380 bytes are 2 long blocks, 32 short ones and 14 long ones, the last one short.
        const QList<int> expected =
            QList<int>(5, 1029) + QList<int>(32, 133) + QList<int>(14, 1029);
        EXPECT_EQ(sizes, expected) << mode;
        EXPECT_EQ(
            linesStarting(t.sender.state.Log, QStringLiteral("send: the next blocks go in 128")),
            1);
        EXPECT_EQ(
            linesStarting(t.sender.state.Log, QStringLiteral("send: the next blocks go in 1024")),
            1);
    }
}

// A receiver that acknowledges a block and at once sends the tools' cancel: the send ends as
// cancelled by the receiver at once; no further block goes, and no CAN of ours.
TEST(ModemNoise, ACancelRightAfterAnAckEndsTheSend)
{
    for (const int mode : {int(ModemState::XMODEM1K), int(ModemState::YMODEM)}) {
        for (const int block : {1, 3, 20}) {
            const std::string name = std::to_string(mode) + ", block " + std::to_string(block);
            Send t(mode);
            t.receiver.plans = {{block, Plan::CancelAfterAck}};
            t.run();
            EXPECT_EQ(t.sender.state.Status, ModemState::PeerCanceled) << name;
            EXPECT_EQ(t.receiver.data.size(), block * 1024) << name;
            EXPECT_FALSE(t.receiver.tookEot) << name;
            EXPECT_TRUE(timesOf(t.sender, ModemBlock::CAN).isEmpty()) << name;
            EXPECT_LT(t.end, 1000) << name;
            EXPECT_EQ(t.sender.state.Log.constLast(), "Transmission canceled: received 2xCAN")
                << name;
        }
    }
}

TEST(ModemNoise, AReceiverThatAsksAgainAtTheEndGetsWhatItAsksFor)
{
    Send xmodem(ModemState::XMODEM1K);
    xmodem.receiver.refusesFirstEot = true;
    xmodem.run();
    EXPECT_EQ(xmodem.sender.state.Status, 20 * 1024);
    EXPECT_EQ(timesOf(xmodem.sender, ModemBlock::EOT).size(), 2);
    EXPECT_EQ(xmodem.sender.state.Log.constLast(),
              "Transmission successful (ACK received), 20480 bytes");

    Send batch(ModemState::YMODEM);
    batch.receiver.endBlockRequests = 1;
    batch.run();
    EXPECT_EQ(batch.sender.state.Status, 1);
    EXPECT_TRUE(batch.receiver.batchEnded);
    EXPECT_EQ(linesStarting(batch.sender.state.Log, "Sending NUL filename"), 1);
    EXPECT_EQ(linesStarting(batch.sender.state.Log, "send: block 0"), 3); // header, end, end again
}

// Twenty-four bytes of noise as one write, from a seeded generator.
QByteArray noise(QRandomGenerator &random)
{
    QByteArray bytes(24, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

bool isBlock(const QByteArray &bytes)
{
    return bytes.size() > 128 &&
           (bytes.front() == ModemBlock::SOH || bytes.front() == ModemBlock::STX);
}

// Both ends ours, XMODEM-1K over a virtual line: FileSize random bytes from "in" to "out".
struct OwnEnds
{
    QTemporaryDir dir;
    QByteArray data;
    ModemEnd sender{ModemState::XMODEM1K};
    ModemEnd receiver{ModemState::XMODEM1K};
    std::unique_ptr<VirtualLine> line;
    int blocks = 0;

    explicit OwnEnds(quint32 seed)
        : data(FileBytes::random(FileSize, seed))
    {
        sender.send({FileBytes::write(dir.filePath("in"), data)});
        receiver.receive(dir.filePath("out"));
        line = std::make_unique<VirtualLine>(sender, receiver);
    }
    // What the line does to each block on its way, by its place from 1; the rest passes.
    void onBlocks(const std::function<QByteArray(const QByteArray &, int)> &rule)
    {
        line->aToB = [this, rule](const QByteArray &bytes, qint64) {
            return isBlock(bytes) ? rule(bytes, ++blocks) : bytes;
        };
    }
    QByteArray received() const { return FileBytes::read(dir.filePath("out")); }
};

TEST(ModemNoise, ABurstBeforeABlockCostsOurReceiverAtMostOneRetry)
{
    for (const int block : {1, 10, 20}) {
        OwnEnds t(9);
        t.onBlocks([&](const QByteArray &bytes, int n) {
            return n == block ? "line noise, 24 bytes ..." + bytes : bytes;
        });
        const qint64 end = t.line->run();
        EXPECT_EQ(t.received(), padded(t.data)) << block;
        EXPECT_EQ(t.receiver.state.Status, 20 * 1024) << block;
        EXPECT_EQ(t.sender.state.Status, 20 * 1024) << block;
        EXPECT_LE(linesStarting(t.receiver.state.Log, "recv error"), 1) << block;
        EXPECT_LE(linesStarting(t.sender.state.Log, "send error"), 1) << block;
        EXPECT_LT(end, 1000) << block;
    }
}

// A sender that keeps to the protocol's rules and no more: a block when asked ("C" to start, ACK
// for the next, NAK for the same one again), EOT after the last, and nothing of its own accord:
// one whose answer was lost (or whose output noise held) waits as long as the receiver does.
struct PatientSender
{
    ScriptedPeer peer;
    QList<QByteArray> sends; // the blocks, then EOT
    int current = -1;

    explicit PatientSender(const QByteArray &data)
    {
        for (qsizetype at = 0, number = 1; at < data.size(); at += 1024, ++number)
            sends.append(crcBlock(int(number), data.mid(at, 1024)));
        sends.append(QByteArray(1, ModemBlock::EOT));
        peer.react = [this](const QByteArray &got, qint64) {
            QByteArray out;
            for (const char c : got) {
                if (c == ModemBlock::CRC && current < 0)
                    out += sends[++current];
                else if (c == ModemBlock::ACK && current >= 0 && current + 1 < sends.size())
                    out += sends[++current];
                else if (c == ModemBlock::NAK && current >= 0)
                    out += sends[current];
            }
            return out;
        };
    }
};

// Our receiver's answer to a block is lost and the sender waits for it: when no block comes
// within half its time-out, the receiver asks again, and the file arrives whole. It never asks
// sooner: a request made sooner draws a second copy of a block that was only late, and the second
// answer would pass for the answer to the sender's next block or its EOT.
TEST(ModemNoise, OurReceiverAsksAgainWhenNoBlockComes)
{
    for (const int lost : {1, 10, 20}) {
        QTemporaryDir dir;
        const QByteArray data = FileBytes::random(FileSize, 11);
        PatientSender sender(data);
        ModemEnd receiver(ModemState::XMODEM1K, 16, 10);
        receiver.receive(dir.filePath("out"));
        VirtualLine line(receiver, sender.peer);
        int acks = 0;
        line.aToB = [&](const QByteArray &bytes, qint64) {
            return bytes == QByteArray(1, ModemBlock::ACK) && ++acks == lost ? QByteArray() : bytes;
        };
        const qint64 end = line.run();
        EXPECT_EQ(FileBytes::read(dir.filePath("out")), padded(data)) << lost;
        EXPECT_EQ(receiver.state.Status, 20 * 1024) << lost;
        EXPECT_EQ(linesStarting(receiver.state.Log, "recv: no block within the time-out"), 1)
            << lost;
        EXPECT_EQ(receiver.writtenBytes().count(char(ModemBlock::NAK)), 1) << lost;
        EXPECT_GE(end, 5000) << lost;
        EXPECT_LT(end, 6000) << lost; // half a time-out of 10 s, once
    }
}

// An answer lost between our own ends, either way: the receiver asks again (half its time-out)
// before the sender would send again (its whole time-out), so no request crosses a copy, and each
// block is written once.
TEST(ModemNoise, AnAnswerLostBetweenOurEndsIsAskedForByTheReceiverAlone)
{
    for (const QByteArray &lost :
         {QByteArray(1, ModemBlock::ACK), QByteArray(1, ModemBlock::NAK)}) {
        OwnEnds t(15);
        // The seventh block is damaged once, so that there is a NAK to lose.
        t.onBlocks([](const QByteArray &bytes, int n) {
            return n == 7 ? bytes.left(100) + char(bytes.at(100) ^ 1) + bytes.mid(101) : bytes;
        });
        int answers = 0;
        bool dropped = false;
        t.line->bToA = [&](const QByteArray &bytes, qint64) {
            if (dropped || bytes != lost || (lost.front() == ModemBlock::ACK && ++answers < 12))
                return bytes;
            dropped = true;
            return QByteArray();
        };
        const qint64 end = t.line->run();
        ASSERT_TRUE(dropped) << int(lost.front());
        EXPECT_EQ(t.received(), padded(t.data)) << int(lost.front());
        EXPECT_EQ(t.receiver.state.Status, 20 * 1024) << int(lost.front());
        EXPECT_EQ(t.sender.state.Status, 20 * 1024) << int(lost.front());
        EXPECT_EQ(linesStarting(t.receiver.state.Log, "recv: no block within the time-out"), 1);
        EXPECT_EQ(linesStarting(t.sender.state.Log, "send error: expected ACK; got TIMEOUT"), 0);
        EXPECT_LT(end, 11000) << int(lost.front());
    }
}

// Bytes lost from the middle of a block (the sender then waits for our answer): the block is asked
// for again once the bytes stop coming, not after the whole time-out. A block lost whole leaves
// nothing to ask for: the sender's time-out sends it again.
TEST(ModemNoise, OurReceiverAsksAgainSoonForABlockCutShortOrLost)
{
    struct Case
    {
        const char *name;
        std::function<QByteArray(const QByteArray &, int block)> cut;
        qint64 endsWithinMs;
    };
    const Case cases[] = {
        {"a byte of the third block lost",
         [](const QByteArray &bytes, int block) {
             return block == 3 ? bytes.left(500) + bytes.mid(501) : bytes;
         },
         2000},
        {"the tail of the third block lost",
         [](const QByteArray &bytes, int block) { return block == 3 ? bytes.left(900) : bytes; },
         2000},
        // Nothing of it came to ask for: the sender's own time-out sends it again.
        {"the twelfth block lost whole",
         [](const QByteArray &bytes, int block) { return block == 12 ? QByteArray() : bytes; },
         22000},
    };
    for (const Case &c : cases) {
        OwnEnds t(12);
        t.onBlocks(c.cut);
        const qint64 end = t.line->run();
        EXPECT_EQ(t.received(), padded(t.data)) << c.name;
        EXPECT_GT(t.sender.state.Status, 0) << c.name;
        EXPECT_LT(end, c.endsWithinMs) << c.name << t.receiver.state.Log.join('\n').toStdString();
    }
}

// A sender that leaves in the middle (killed): two requests go into the silence, no more, and no
// CAN, which would reach the next program on the line; the receive fails within a minute and a
// half (two time-outs, then the errors of a silent line two seconds apart).
TEST(ModemNoise, ASenderThatLeftGetsTwoRequestsAndNoCancel)
{
    OwnEnds t(13);
    ModemEnd &receiver = t.receiver;
    VirtualLine &line = *t.line;
    int blocks = 0;
    qint64 lastBlockAt = -1;
    line.aToB = [&](const QByteArray &bytes, qint64 now) {
        if (!isBlock(bytes) || ++blocks > 10)
            return QByteArray(); // the sender is gone after its tenth block
        lastBlockAt = now;
        return bytes;
    };
    qint64 end = -1; // the receiver's, as the sender goes on for minutes
    line.onTime = [&](qint64 now) {
        if (receiver.finished() && end < 0)
            end = now;
    };
    line.run();
    EXPECT_EQ(receiver.state.Status, ModemState::Failed);
    QByteArray after;
    for (const auto &write : receiver.writes) {
        if (write.first > lastBlockAt)
            after += write.second;
    }
    EXPECT_EQ(after, QByteArray(2, ModemBlock::NAK)); // after the tenth block's ACK
    EXPECT_LT(end - lastBlockAt, 90000) << receiver.state.Log.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(t.dir.filePath("out")));
    // The report says what happened, not only that errors were counted.
    EXPECT_TRUE(receiver.lastMsg().startsWith("recv error: the sender stopped sending: nothing "
                                              "came for "))
        << receiver.lastMsg().toStdString();
}

// Both ends ours, noise of random bytes before a tenth of the blocks and of the answers: the file
// arrives whole, and each burst costs a moment, not the seconds of a time-out.
TEST(ModemNoise, AMegabyteArrivesWholeWithNoiseBeforeATenthOfTheBlocksAndAnswers)
{
    for (const int mode : {int(ModemState::XMODEM1K), int(ModemState::YMODEM)}) {
        for (const quint32 seed : {1u, 2u, 3u}) {
            QTemporaryDir source;
            QTemporaryDir target;
            const QByteArray data = FileBytes::random(1 << 20, seed);
            ModemEnd sender(mode);
            ModemEnd receiver(mode);
            sender.send({FileBytes::write(source.filePath("one.bin"), data)});
            const bool batch = mode == ModemState::YMODEM;
            receiver.receive(batch ? target.path() : target.filePath("one.bin"));
            VirtualLine line(sender, receiver);
            QRandomGenerator random(seed);
            int bursts = 0;
            line.aToB = [&](const QByteArray &bytes, qint64) {
                const bool hit = isBlock(bytes) && random.bounded(10) == 0;
                bursts += hit;
                return hit ? noise(random) + bytes : bytes;
            };
            line.bToA = [&](const QByteArray &bytes, qint64) {
                const bool hit = bytes == "\x06" && random.bounded(10) == 0;
                bursts += hit;
                return hit ? noise(random) + bytes : bytes;
            };
            const qint64 end = line.run();
            const std::string name = std::to_string(mode) + ", seed " + std::to_string(seed);
            // Without a length, the last block's padding stays: less than a long block of it.
            const QByteArray got = FileBytes::read(target.filePath("one.bin"));
            const QByteArray padding = got.mid(data.size());
            EXPECT_TRUE(got.startsWith(data)) << name;
            EXPECT_EQ(padding, QByteArray(batch ? 0 : padding.size(), ModemBlock::SUB)) << name;
            EXPECT_LT(padding.size(), 1024) << name;
            EXPECT_GT(sender.state.Status, 0) << name;
            EXPECT_GT(receiver.state.Status, 0) << name;
            EXPECT_GT(bursts, 150) << name;
            // A tenth of a second of quiet for most bursts; a few cost a second.
            EXPECT_LT(end, bursts * 150 + 20000) << name;
        }
    }
}

} // namespace
