// Line noise and lost, doubled or refused answers around the blocks and the end of a transfer: a
// send never reports success for a file the receiver did not get whole, a burst of noise costs
// one retry, and the end is given soon when the receiver's last answer never comes.
#include "FileBytes.h"
#include "StandardReceiver.h"
#include "VirtualLine.h"

#include "transfer/ModemBlock.h"
#include "transfer/ModemSender.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <utility>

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

// The block that ends a batch lost on the way, or damaged so that the receiver asks again only
// after its own time-outs: it goes again once its answer has not come within the end's wait, and
// the receiver takes it.
TEST(ModemNoise, ALostEndOfBatchGoesAgain)
{
    Send t(ModemState::YMODEM);
    VirtualLine line(t.sender, t.receiver.peer);
    int ends = 0;
    line.aToB = [&](const QByteArray &bytes, qint64) {
        const bool end = bytes.size() == 133 && bytes.at(1) == 0 && bytes.at(3) == 0;
        return end && ends++ == 0 ? QByteArray() : bytes;
    };
    line.run();
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(t.receiver.batchEnded);
    EXPECT_EQ(t.receiver.data, padded(t.data));
    EXPECT_EQ(t.sender.state.Status, 1);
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
        // Block 1 once and block 2 four times long, 64 short ones, then long ones to the end:
        // 20380 bytes are 2 long blocks, 64 short ones and 10 long ones, the last one short.
        const QList<int> expected =
            QList<int>(5, 1029) + QList<int>(64, 133) + QList<int>(10, 1029);
        EXPECT_EQ(sizes, expected) << mode;
        EXPECT_EQ(
            linesStarting(t.sender.state.Log, QStringLiteral("send: the next blocks go in 128")),
            1);
        EXPECT_EQ(
            linesStarting(t.sender.state.Log, QStringLiteral("send: the next blocks go in 1024")),
            1);
    }
}

// The line that refused long blocks in one file of a batch is the same line for the next: its
// blocks go short from the start.
TEST(ModemNoise, ABatchKeepsShortBlocksForTheFilesAfterTheSwitch)
{
    QTemporaryDir dir;
    ModemEnd sender(ModemState::YMODEM);
    StandardReceiver receiver(true);
    // A long block refused thrice, then 16 short ones in the first file and 12 in the second: too
    // few to go long again.
    const QByteArray one = FileBytes::random(3000, 3), two = FileBytes::random(1500, 4);
    sender.send(
        {FileBytes::write(dir.filePath("one"), one), FileBytes::write(dir.filePath("two"), two)});
    const auto answer = receiver.peer.react;
    int refused = 0;
    receiver.peer.react = [&](const QByteArray &got, qint64 now) {
        if (got.size() == 1029 && refused < 3) {
            ++refused;
            return QByteArray(1, ModemBlock::NAK);
        }
        return answer(got, now);
    };
    VirtualLine(sender, receiver.peer).run();
    EXPECT_EQ(sender.state.Status, 2); // files sent
    EXPECT_EQ(receiver.data, padded(one) + two + QByteArray(36, ModemBlock::SUB));
    // The blocks of the second file, after its header.
    QList<int> sizes;
    int headers = 0;
    for (const auto &write : sender.writes) {
        const bool block = write.second.size() > 1;
        headers += block && write.second.at(1) == 0 ? 1 : 0;
        if (block && headers == 2 && write.second.at(1) != 0)
            sizes.append(int(write.second.size()));
    }
    EXPECT_EQ(sizes, QList<int>(12, 133));
}

// A receiver that recovers from a damaged block start as rb does: it throws away what follows
// until a second of silence or ResyncBytes have passed, whichever comes first, then asks again.
// The virtual line brings a block at once, so its request after a kilobyte comes with the last
// bytes of a long block still to read, as over a socket it cannot flush; those it reads as the
// next block's start.
class ResyncingReceiver
{
public:
    static constexpr int ResyncBytes = 1000;
    static constexpr qint64 SilenceMs = 1000;

    ResyncingReceiver()
    {
        peer.scheduled = {{0, C}};
        peer.react = [this](const QByteArray &got, qint64 now) { return take(got, now); };
    }

    ScriptedPeer peer;
    QByteArray data; // the data fields kept, in order
    bool tookEot = false;
    QList<qint64> requests;       // when it asked again after a damaged start
    QList<qint64> requestsByTime; // the same, for those that waited for silence

private:
    static inline const QByteArray C = QByteArray(1, ModemBlock::CRC);

    QByteArray take(const QByteArray &got, qint64 now)
    {
        // Its request after a second of silence went meanwhile.
        if (m_resync >= 0 && m_askAt >= 0 && now >= m_askAt) {
            requestsByTime.append(m_askAt);
            m_resync = -1;
        }
        QByteArray answers;
        for (const char byte : got)
            answers += takeByte(byte, now);
        m_askAt = m_resync >= 0 ? now + SilenceMs : -1;
        peer.scheduled.clear();
        if (m_askAt >= 0)
            peer.scheduled = {{m_askAt, C}};
        return answers;
    }
    QByteArray takeByte(char byte, qint64 now)
    {
        if (m_resync >= 0) {
            if (++m_resync < ResyncBytes)
                return QByteArray();
            m_resync = -1;
            requests.append(now);
            return C;
        }
        if (m_block.isEmpty() && byte == ModemBlock::EOT) {
            tookEot = true;
            return QByteArray(1, ModemBlock::ACK);
        }
        if (m_block.isEmpty() && byte != ModemBlock::SOH && byte != ModemBlock::STX) {
            m_resync = 0;
            return QByteArray();
        }
        m_block += byte;
        const int length = 3 + (m_block.front() == ModemBlock::SOH ? 128 : 1024) + 2;
        if (m_block.size() < length)
            return QByteArray();
        const QByteArray block = std::exchange(m_block, QByteArray());
        const int number = quint8(block.at(1));
        const QByteArray field = block.mid(3, length - 5);
        if (quint8(block.at(2)) != 255 - number ||
            ModemBlock::makeSendChecksum(true, field) != block.right(2)) {
            m_resync = 0; // a damaged block: the silence after it
            return QByteArray();
        }
        if (number == m_expected) {
            data += field;
            ++m_expected;
        }
        return QByteArray(1, ModemBlock::ACK);
    }

    int m_expected = 1;
    QByteArray m_block;
    int m_resync = -1; // bytes thrown away since a damaged start; -1: reading blocks
    qint64 m_askAt = -1;
};

// A long block whose start the line damaged draws the receiver's request before its last bytes
// have been read: its copy waits until the receiver has been quiet for LongCopyQuietMs, past the
// second request that the rest of the damaged block draws, and is read in step. Sent at once, each
// copy went behind the rest of the one before, and the receiver threw it away, every time.
TEST(ModemNoise, ALongBlockWhoseStartWasDamagedGoesAgainInStep)
{
    QTemporaryDir dir;
    const QByteArray file = FileBytes::random(5000, 9);
    ModemEnd sender(ModemState::XMODEM1K);
    sender.send({FileBytes::write(dir.filePath("file.bin"), file)});
    ResyncingReceiver receiver;
    VirtualLine line(sender, receiver.peer);
    bool damaged = false;
    line.aToB = [&](QByteArray bytes, qint64) {
        if (!damaged && bytes.size() == 1029 && bytes.at(1) == 3) {
            damaged = true;
            bytes[0] = char(bytes.at(0) ^ 0x80);
        }
        return bytes;
    };
    line.run();
    ASSERT_TRUE(damaged);
    EXPECT_EQ(sender.state.Status, 5120);
    EXPECT_EQ(receiver.data, padded(file));
    EXPECT_TRUE(receiver.tookEot);
    EXPECT_EQ(linesStarting(sender.state.Log, "send error"), 1);
    // A request after a kilobyte, then one after the rest and its silence; the copy goes
    // LongCopyQuietMs after that (and the serial line's moment after an answer).
    ASSERT_EQ(receiver.requests.size(), 1);
    ASSERT_EQ(receiver.requestsByTime.size(), 1);
    EXPECT_EQ(receiver.requestsByTime.front() - receiver.requests.front(),
              ResyncingReceiver::SilenceMs);
    qint64 copyAt = -1;
    for (const auto &write : sender.writes) {
        if (write.second.size() == 1029 && write.second.at(1) == 3)
            copyAt = write.first;
    }
    EXPECT_EQ(copyAt - receiver.requestsByTime.front(),
              ModemSender::LongCopyQuietMs + ModemState::SerialBlockPauseMs);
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
        // Each refusal of a long block (the damaged one's, and the one asking again) also waits
        // for the receiver to be quiet before the copy.
        EXPECT_LT(end, 11000 + 2 * ModemSender::LongCopyQuietMs) << int(lost.front());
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
