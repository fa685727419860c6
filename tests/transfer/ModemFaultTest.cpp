// The protocol against peers that fail: silence, refusals, cancels from either side, and a line
// that damages or drops bytes between our own sender and receiver.
#include "FileBytes.h"
#include "StandardReceiver.h"
#include "ToolLikeSender.h"
#include "VirtualLine.h"

#include "transfer/ModemBlock.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <utility>

namespace {

const QByteArray C("C"), NAK("\x15"), ACK("\x06"), CAN("\x18"), EOT("\x04");
// The cancel sequence, as the tools send it.
const QByteArray Cancel = QByteArray(8, '\x18') + QByteArray(8, '\b');

// A file of size bytes.
QString sizedFile(const QString &path, int size)
{
    return FileBytes::write(path, FileBytes::random(size, quint32(size)));
}

int countOf(const QStringList &log, const QString &line)
{
    return int(log.count(line));
}

// A well-formed 128-byte block with a CRC.
QByteArray block(int number, char fill = 'x')
{
    return crcBlock(number, QByteArray(128, fill));
}

// The times at which end wrote exactly bytes.
QList<qint64> timesOf(const ModemEnd &end, const QByteArray &bytes)
{
    QList<qint64> times;
    for (const auto &write : end.writes) {
        if (write.second == bytes)
            times.append(write.first);
    }
    return times;
}

struct Files
{
    QTemporaryDir dir;
    QString source(int size = 1000) { return sizedFile(dir.filePath("source.bin"), size); }
    QString target() const { return dir.filePath("target.bin"); }
};

TEST(ModemFault, SilentSenderEndsTheReceiveAfterItsRequests)
{
    struct Case
    {
        int mode;
        int crcRequests;
    };
    for (const Case c : {Case{ModemState::YMODEM, 8}, Case{ModemState::XMODEM, 0}}) {
        QTemporaryDir dir;
        ModemEnd receiver(c.mode);
        receiver.receive(c.mode == ModemState::YMODEM ? dir.path() : dir.filePath("x"));
        ScriptedPeer silent;
        VirtualLine(receiver, silent).run();

        EXPECT_EQ(receiver.state.Status, ModemState::Failed);
        QList<qint64> expectedTimes;
        for (int i = 0; i < 17; ++i)
            expectedTimes.append(i * 20000);
        QList<qint64> requests = timesOf(receiver, C) + timesOf(receiver, NAK);
        std::sort(requests.begin(), requests.end());
        EXPECT_EQ(requests, expectedTimes);
        EXPECT_EQ(timesOf(receiver, C).size(), c.crcRequests);
        // Nobody is there to read a CAN: it would reach the next program on the line.
        EXPECT_TRUE(timesOf(receiver, CAN).isEmpty());
        EXPECT_EQ(countOf(receiver.state.Log, "recv error: getc timeout in start sequence"), 17);
        const QString why = "recv error: the sender did not start: 17 requests went unanswered, "
                            "aborting.";
        // Nothing was heard: nobody is told.
        EXPECT_EQ(receiver.logFrom("No CAN"),
                  QStringList({"No CAN will be sent: nothing was heard from the peer.", why}));
        EXPECT_EQ(receiver.lastMsg(), why);
        // A failed batch leaves no temporary file behind.
        if (c.mode == ModemState::YMODEM) {
            EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        }
    }
}

TEST(ModemFault, SilentReceiverEndsTheSendAfterSeventeenSeconds)
{
    Files f;
    ModemEnd sender(ModemState::XMODEM);
    sender.send({f.source()});
    ScriptedPeer silent;
    VirtualLine(sender, silent).run();

    EXPECT_EQ(sender.state.Status, ModemState::Failed);
    EXPECT_EQ(countOf(sender.state.Log, "send error: expected NAK, CRC, EOT or CAN; got TIMEOUT"),
              17);
    EXPECT_EQ(sender.lastMsg(), "send error: error_count reached 16, aborting.");
    // Nobody said anything in seventeen seconds: a cancel would only wait on the line for the
    // next program that reads it.
    EXPECT_TRUE(sender.logFrom("Aborting").isEmpty());
    EXPECT_TRUE(timesOf(sender, Cancel).isEmpty());
    EXPECT_TRUE(timesOf(sender, CAN).isEmpty());
}

TEST(ModemFault, RefusedBlocksEndTheSendPastTheLimit)
{
    struct Case
    {
        int refusals;
        qint64 status;
    };
    for (const Case c : {Case{17, ModemState::Failed}, Case{16, 128}}) {
        Files f;
        ModemEnd sender(ModemState::XMODEM);
        sender.send({f.source(100)});
        ScriptedPeer peer;
        int blocks = 0;
        peer.scheduled = {{0, NAK}};
        peer.react = [&](const QByteArray &got, qint64) {
            if (got.startsWith('\x01'))
                return ++blocks <= c.refusals ? NAK : ACK;
            return got == EOT ? ACK : QByteArray();
        };
        VirtualLine(sender, peer).run();
        EXPECT_EQ(sender.state.Status, c.status) << c.refusals;
        EXPECT_EQ(sender.lastMsg() == "send error: NAK received 17 times for packet 1, aborting.",
                  c.refusals == 17);
        // The receiver answered to the end: it gets the cancel sequence once, as it says no more.
        EXPECT_EQ(timesOf(sender, Cancel).size(), c.refusals == 17 ? 1 : 0);
    }
}

// A receiver that goes quiet in the middle (it was killed): the last line says what happened.
TEST(ModemFault, AReceiverThatLeftIsSaidToHaveLeft)
{
    Files f;
    ModemEnd sender(ModemState::XMODEM);
    sender.send({f.source(1000)});
    ScriptedPeer peer;
    int blocks = 0;
    peer.scheduled = {{0, NAK}};
    peer.react = [&](const QByteArray &got, qint64) {
        return got.startsWith('\x01') && ++blocks <= 2 ? ACK : QByteArray();
    };
    VirtualLine(sender, peer).run();
    EXPECT_EQ(sender.state.Status, ModemState::Failed);
    // Named as the window counts the packets, not by the number on the line, which wraps at 256.
    EXPECT_EQ(sender.lastMsg(),
              "send error: packet 3 got no answer 17 times; the receiver may have left, aborting.");
    EXPECT_TRUE(timesOf(sender, CAN).isEmpty());
}

// A file whose reading fails (here the first read: /proc/self/mem has nothing at its start) is no
// empty file sent whole: the send fails naming it, and the receiver is told.
TEST(ModemFault, AFileThatCannotBeReadEndsTheSendAndTellsTheReceiver)
{
    for (const int mode : {int(ModemState::XMODEM1K), int(ModemState::YMODEM)}) {
        QTemporaryDir target;
        ModemEnd sender(mode);
        ModemEnd receiver(mode);
        sender.send({"/proc/self/mem"});
        receiver.receive(mode == ModemState::YMODEM ? target.path() : target.filePath("in"));
        VirtualLine(sender, receiver).run();
        EXPECT_EQ(sender.state.Status, ModemState::Failed) << mode;
        EXPECT_TRUE(sender.lastMsg().startsWith("send error: mem could not be read:"))
            << sender.lastMsg().toStdString();
        EXPECT_EQ(receiver.state.Status, 0) << receiver.state.Log.join('\n').toStdString();
        EXPECT_TRUE(QDir(target.path()).entryList(QDir::Files).isEmpty()) << mode;
    }
}

TEST(ModemFault, YmodemSenderRefusesAChecksumReceiver)
{
    Files f;
    ModemEnd sender(ModemState::YMODEM);
    sender.send({f.source()});
    ScriptedPeer peer;
    peer.scheduled = {{0, NAK}};
    peer.react = [](const QByteArray &, qint64) { return NAK; };
    // A NAK every second, as a checksum receiver would ask.
    for (int i = 1; i < 20; ++i)
        peer.scheduled.append({i * 1000, NAK});
    VirtualLine(sender, peer).run();
    EXPECT_EQ(sender.state.Status, ModemState::Failed);
    EXPECT_TRUE(sender.state.Log.contains("send error: error_count reached 16, aborting."));
}

TEST(ModemFault, CancelsByThePeerAtTheStart)
{
    Files f;
    struct Case
    {
        const char *name;
        QByteArray peerBytes;
        QString line;
    };
    const Case cases[] = {
        {"CAN CAN", CAN + CAN, "Transmission canceled: received CAN CAN at start of sequence"},
        {"EOT", EOT, "Transmission canceled: received EOT at start of sequence"},
    };
    for (const Case &c : cases) {
        ModemEnd sender(ModemState::XMODEM1K);
        sender.send({f.source()});
        ScriptedPeer peer;
        peer.scheduled = {{0, c.peerBytes}};
        VirtualLine(sender, peer).run();
        EXPECT_EQ(sender.state.Status, 0) << c.name;
        EXPECT_EQ(sender.state.Log.constLast(), c.line) << c.name;
        EXPECT_TRUE(sender.writes.isEmpty()) << c.name; // no CAN answers a cancel
    }
    ModemEnd receiver(ModemState::XMODEMCRC);
    receiver.receive(f.target());
    ScriptedPeer peer;
    peer.react = [](const QByteArray &, qint64) { return CAN + CAN; };
    VirtualLine(receiver, peer).run();
    EXPECT_EQ(receiver.state.Status, 0);
    EXPECT_EQ(receiver.state.Log.constLast(),
              "Transmission canceled: received 2xCAN at start-sequence");
}

TEST(ModemFault, CanCanLaterEndsEitherSide)
{
    Files f;
    // The receiver takes block 1, then the sender cancels.
    ModemEnd receiver(ModemState::XMODEMCRC);
    receiver.receive(f.target());
    ScriptedPeer sender;
    sender.react = [](const QByteArray &got, qint64) {
        return got == C ? block(1) : got == ACK ? CAN + CAN : QByteArray();
    };
    VirtualLine(receiver, sender).run();
    EXPECT_EQ(receiver.state.Status, 0);
    EXPECT_EQ(receiver.logFrom("cancellation at block"),
              QStringList({"cancellation at block  2",
                           "Transmission canceled: received 2xCAN at block 2"}));

    // The sender gets two blocks through, then the receiver cancels.
    ModemEnd ours(ModemState::XMODEM);
    ours.send({f.source(1000)});
    ScriptedPeer peer;
    int blocks = 0;
    peer.scheduled = {{0, NAK}};
    peer.react = [&](const QByteArray &, qint64) { return ++blocks < 3 ? ACK : CAN + CAN; };
    VirtualLine(ours, peer).run();
    EXPECT_EQ(ours.state.Status, 0);
    EXPECT_EQ(ours.logFrom("send: block 3"),
              QStringList({"send: block 3", "Transmission canceled: received 2xCAN"}));
    EXPECT_TRUE(timesOf(ours, CAN).isEmpty());
}

// Two CAN bytes in a row are a cancel; a lone one, as line noise brings, is not, however many
// come in a transfer.
TEST(ModemFault, OnlyTwoCanBytesInARowCancel)
{
    Files f;
    ModemEnd receiver(ModemState::XMODEMCRC);
    receiver.receive(f.target());
    ScriptedPeer sender;
    int blocks = 0;
    // A lone CAN before each block after the first.
    sender.react = [&](const QByteArray &got, qint64) {
        if (got == C && blocks == 0)
            return block(++blocks);
        if (got == ACK)
            return ++blocks <= 3 ? CAN + block(blocks) : EOT;
        return QByteArray();
    };
    VirtualLine(receiver, sender).run();
    EXPECT_EQ(receiver.state.Status, 3 * 128);

    ModemEnd ours(ModemState::XMODEM);
    ours.send({f.source(500)});
    ScriptedPeer peer;
    peer.scheduled = {{0, NAK}};
    QMap<int, bool> answered;
    // A lone CAN before the first answer to each odd block: noise, then the ACK.
    peer.react = [&](const QByteArray &got, qint64) {
        const int number = got.size() > 3 ? got.at(1) : 0;
        return number % 2 && !std::exchange(answered[number], true) ? CAN + ACK : ACK;
    };
    VirtualLine(ours, peer).run();
    EXPECT_EQ(ours.state.Status, 512);
}

// A sender that cancels as it writes a block (interrupted, killed and its device's shell taking
// over) cuts the block short with its cancel sequence: that is its cancel, not a damaged block.
// A whole block whose own data end in CAN bytes is only a damaged block.
TEST(ModemFault, ACancelThatCutsABlockShortIsTheSendersCancel)
{
    const QByteArray lrzszCancel = QByteArray(10, 0x18) + QByteArray(10, '\b');
    QByteArray endsInCan = block(2, 'z');
    endsInCan.replace(128 + 1, 2, CAN + CAN);     // the data's last two bytes
    endsInCan[130] = char(endsInCan.at(130) ^ 1); // and the check does not pass
    struct Case
    {
        const char *name;
        QByteArray second; // what goes where the second block is due
        qint64 status;
    };
    const Case cases[] = {
        {"cut at 60 bytes", block(2).left(60) + lrzszCancel, 0},
        {"cut at its last bytes", block(2).left(128) + lrzszCancel, 0},
        {"cancel without backspaces", block(2).left(90) + CAN + CAN, 0},
        {"data ending in CAN", endsInCan, 2 * 128},
    };
    for (const Case &c : cases) {
        Files f;
        ModemEnd receiver(ModemState::XMODEMCRC);
        receiver.receive(f.target());
        ScriptedPeer sender;
        int sent = 0;
        sender.react = [&](const QByteArray &got, qint64) {
            if (got == C)
                return block(1);
            if (got == ACK && ++sent == 1)
                return c.second;
            if (got == NAK)
                return block(2);
            return got == ACK && sent == 2 ? EOT : QByteArray();
        };
        VirtualLine(receiver, sender).run();
        EXPECT_EQ(receiver.state.Status, c.status) << c.name;
        EXPECT_EQ(receiver.state.Log.contains("Transmission canceled: received 2xCAN in block 2"),
                  c.status == 0)
            << c.name;
        // A peer that cancelled is not told again.
        EXPECT_TRUE(timesOf(receiver, Cancel).isEmpty()) << c.name;
    }
}

TEST(ModemFault, EotAtTheStartOfAReceive)
{
    Files f;
    // Twice: an empty file; the receiver cancels and purges.
    ModemEnd receiver(ModemState::XMODEMCRC);
    receiver.receive(f.target());
    ScriptedPeer peer;
    peer.react = [](const QByteArray &got, qint64) { return got == C ? EOT : QByteArray(); };
    VirtualLine(receiver, peer).run();
    EXPECT_EQ(receiver.state.Status, 0);
    EXPECT_EQ(receiver.logFrom("first EOT"),
              QStringList({"first EOT received ", "Requesting 16-CRC (CRC)",
                           "transmission canceled: file empty", "Aborting. Sending 8 x CAN"}));
    EXPECT_FALSE(receiver.writtenBytes().contains(ACK)); // an EOT at the start gets no ACK

    // Once: the next request starts the transfer.
    ModemEnd again(ModemState::XMODEMCRC);
    again.receive(f.target());
    ScriptedPeer sender;
    int requests = 0;
    sender.react = [&](const QByteArray &got, qint64) {
        if (got == C)
            return ++requests == 1 ? EOT : block(1, 'y');
        return got == ACK ? EOT : QByteArray();
    };
    VirtualLine(again, sender).run();
    EXPECT_EQ(again.state.Status, 128);
    EXPECT_EQ(FileBytes::read(f.target()), QByteArray(128, 'y'));
}

// A cancel while the answer to a block is awaited: the receiver is told after its answer (which it
// empties its input behind), or after a moment's wait for it, as it may have thrown the block away.
TEST(ModemFault, UserCancelWhileWaitingForAnAck)
{
    struct Case
    {
        const char *name;
        QList<QPair<qint64, QByteArray>> late; // the peer's late answer, if any
        QList<qint64> cancels;                 // when the cancel sequence went
    };
    for (const Case &c :
         {Case{"answers late", {{5100, ACK}}, {5220}}, Case{"silent", {}, {5320}}}) {
        Files f;
        ModemEnd sender(ModemState::XMODEM);
        sender.send({f.source()});
        ScriptedPeer peer;
        peer.scheduled = QList<QPair<qint64, QByteArray>>{{0, NAK}} + c.late;
        peer.react = [](const QByteArray &got, qint64) {
            return got.startsWith('\x01') && got.at(1) == 1 ? ACK : QByteArray();
        };
        VirtualLine line(sender, peer);
        line.extraWakes = {5000};
        line.onTime = [&](qint64 now) {
            if (now == 5000)
                sender.state.Cancel = true;
        };
        line.run();
        EXPECT_EQ(sender.state.Status, ModemState::UserCanceled) << c.name;
        // The wait that the cancel cut short is no error of the line.
        EXPECT_FALSE(
            sender.state.Log.contains("send error: expected ACK; got TIMEOUT for packet 2"))
            << c.name;
        EXPECT_EQ(sender.logFrom("User canceled").mid(0, 2),
                  QStringList({"User canceled", "Aborting. Sending 8 x CAN"}))
            << c.name;
        EXPECT_EQ(timesOf(sender, Cancel), c.cancels) << c.name;
    }
}

TEST(ModemFault, UserCancelDuringTheSecondFileOfABatch)
{
    QTemporaryDir source;
    QTemporaryDir target;
    ModemEnd sender(ModemState::YMODEM);
    ModemEnd receiver(ModemState::YMODEM);
    sender.send(
        {sizedFile(source.filePath("one"), 3000), sizedFile(source.filePath("two"), 90000)});
    receiver.receive(target.path());
    VirtualLine line(sender, receiver);
    line.onTime = [&](qint64) {
        if (receiver.state.mFileNo == 2 && receiver.state.total_packets == 20)
            receiver.state.Cancel = true;
    };
    line.run();
    EXPECT_EQ(receiver.state.Status, ModemState::UserCanceled);
    EXPECT_EQ(sender.state.Status, 0); // the sender saw the receiver's CAN bytes
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files), QStringList({"one"}));
    EXPECT_EQ(FileBytes::read(target.filePath("one")).size(), 3000);
}

TEST(ModemFault, DamagedLineBetweenOurOwnEnds)
{
    struct Case
    {
        const char *name;
        // What the line does to the nth write of each direction.
        std::function<QByteArray(QByteArray, int)> senderToReceiver;
        std::function<QByteArray(QByteArray, int)> receiverToSender;
        QString receiverLine;
    };
    const auto keep = [](QByteArray bytes, int) { return bytes; };
    const Case cases[] = {
        {"corrupted block",
         [](QByteArray b, int n) {
             if (n == 3)
                 b[40] = char(b[40] ^ 0x55);
             return b;
         },
         keep, "recv error: purge, requesting retransmission (NAK)"},
        {"garbled header",
         [](QByteArray b, int n) {
             if (n == 3)
                 b[2] = char(b[2] ^ 0x01);
             return b;
         },
         keep, "expected sequence 3, got (seq1=3, seq2=2), reading next 1026 bytes, anyway'"},
        {"lost ACK", [](QByteArray b, int) { return b; },
         [](QByteArray b, int n) { return n == 3 ? QByteArray() : b; },
         "recv: block 2 came again, acknowledged without writing it"},
        {"truncated block", [](QByteArray b, int n) { return n == 2 ? b.left(500) : b; }, keep,
         "recv error: purge, requesting retransmission (NAK)"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString source = sizedFile(dir.filePath("in"), 5000);
        ModemEnd sender(ModemState::XMODEM1K);
        ModemEnd receiver(ModemState::XMODEM1K);
        sender.send({source});
        receiver.receive(dir.filePath("out"));
        VirtualLine line(sender, receiver);
        int toReceiver = 0, toSender = 0;
        line.aToB = [&](const QByteArray &b, qint64) {
            return c.senderToReceiver(b, ++toReceiver);
        };
        line.bToA = [&](const QByteArray &b, qint64) { return c.receiverToSender(b, ++toSender); };
        line.run();
        const QByteArray expected = FileBytes::read(source) + QByteArray(5 * 1024 - 5000, 0x1A);
        EXPECT_EQ(FileBytes::read(dir.filePath("out")), expected) << c.name;
        EXPECT_EQ(sender.state.Status, 5120) << c.name;
        EXPECT_EQ(receiver.state.Status, 5120) << c.name;
        EXPECT_TRUE(receiver.state.Log.contains(c.receiverLine)) << c.name;
    }
}

// A block that comes again is acknowledged only when its check field holds: a damaged copy is
// asked for again like any damaged block, and nothing of either copy is written.
TEST(ModemFault, ABlockThatCameAgainIsCheckedBeforeItIsAcknowledged)
{
    QTemporaryDir dir;
    ModemEnd receiver(ModemState::XMODEMCRC);
    receiver.receive(dir.filePath("out"));
    QByteArray damaged = block(1, 'y');
    damaged[40] = char(damaged[40] ^ 0x55);
    const QList<QByteArray> replies = {block(1, 'y'), damaged, block(1, 'y'), EOT};
    qsizetype next = 0;
    ScriptedPeer sender;
    sender.react = [&](const QByteArray &got, qint64) {
        const bool answer = got == C || got == ACK || got == NAK;
        return answer && next < replies.size() ? replies[next++] : QByteArray();
    };
    VirtualLine(receiver, sender).run();
    EXPECT_EQ(receiver.state.Status, 128);
    EXPECT_EQ(FileBytes::read(dir.filePath("out")), QByteArray(128, 'y'));
    EXPECT_EQ(receiver.writtenBytes(), C + ACK + NAK + ACK + ACK);
    const QStringList log = receiver.logFrom("recv: data block 1");
    const auto failed = std::find_if(log.begin(), log.end(), [](const QString &line) {
        return line.startsWith("recv error: checksum fail");
    });
    ASSERT_NE(failed, log.end()) << log.join('\n').toStdString();
    EXPECT_EQ(countOf(log, "recv: block 1 came again, acknowledged without writing it"), 1);
    EXPECT_TRUE(
        std::find(failed, log.end(), "recv: block 1 came again, acknowledged without writing it") !=
        log.end());
}

TEST(ModemFault, MissingSequenceBytesNeverPassForTheHeaderBlock)
{
    QTemporaryDir dir;
    ModemEnd receiver(ModemState::YMODEM);
    receiver.receive(dir.path());
    ScriptedPeer peer;
    int requests = 0;
    // An SOH and then nothing: both sequence readings time out.
    peer.react = [&](const QByteArray &got, qint64) {
        return got == C && ++requests == 1 ? QByteArray("\x01") : QByteArray();
    };
    VirtualLine(receiver, peer).run(200000);
    EXPECT_TRUE(receiver.state.Log.contains("getc failed to get first sequence byte"));
    EXPECT_TRUE(receiver.state.Log.contains(
        "expected sequence 0, got (seq1=-1, seq2=-1), reading next 130 bytes, anyway'"));
    EXPECT_FALSE(receiver.writtenBytes().contains(ACK));
}

} // namespace

namespace {

TEST(ModemFault, EndOfBatchIsNotRepeatedWhenItsAnswerIsLost)
{
    // Some receivers leave right after their last ACK, and it can get lost on the way.
    QTemporaryDir source;
    QTemporaryDir target;
    ModemEnd sender(ModemState::YMODEM);
    ModemEnd receiver(ModemState::YMODEM);
    sender.send({sizedFile(source.filePath("one"), 300)});
    receiver.receive(target.path());
    VirtualLine line(sender, receiver);
    line.bToA = [&](const QByteArray &bytes, qint64) {
        return receiver.state.Log.contains("NUL filename received") ? QByteArray() : bytes;
    };
    const qint64 end = line.run();
    EXPECT_EQ(sender.state.Status, 1);
    EXPECT_EQ(sender.state.Log.constLast(), "send: the end of the batch got no answer");
    EXPECT_EQ(timesOf(sender, CAN).size(), 0);
    EXPECT_LE(end - sender.writes.constLast().first, 2000); // one short wait, not time-outs
}

// A line that holds single answers back now and then, 10 to 300 ms, as a busy machine or a
// serial server does; what comes behind a held answer waits for it. The same for every seed.
VirtualLine::Hold lateAnswers(quint64 seed)
{
    auto random = std::make_shared<std::mt19937_64>(seed);
    return [random](const QByteArray &bytes, qint64) -> qint64 {
        if (bytes.size() > 2 || (*random)() % 4 != 0)
            return 0;
        return qint64(10 + (*random)() % 291);
    };
}

// Late answers damage nothing, so nothing is asked for again: our receiver answers each block once
// and asks again only at its time-out, so that no answer of ours can pass for the answer to the
// sender's next block or its EOT. A request made sooner would draw a second copy of a late block,
// and the second answer would run a tool's sender ahead.
TEST(ModemFault, LateAnswersKeepAToolLikeSenderInStep)
{
    constexpr int Blocks = 40;
    const QByteArray data = FileBytes::random(Blocks * 1024, 37);
    for (quint64 seed = 1; seed <= 12; ++seed) {
        Files f;
        ModemEnd receiver(ModemState::XMODEM1K);
        receiver.receive(f.target());
        ToolLikeSender sender(data);
        VirtualLine line(receiver, sender.peer);
        line.holdAToB = lateAnswers(seed);
        line.run();
        EXPECT_TRUE(sender.delivered) << seed;
        EXPECT_EQ(sender.answers, sender.sent) << seed;
        EXPECT_EQ(sender.sent, Blocks + 1) << seed; // no block, nor the end, went twice
        EXPECT_EQ(receiver.state.Status, Blocks * 1024) << seed;
        EXPECT_EQ(FileBytes::read(f.target()), data) << seed;
    }
}

// The same the other way: our sender sends a block again only when it is refused or its whole
// wait passed, so a receiver whose answers come late gets every block once.
TEST(ModemFault, LateAnswersGetEveryBlockOnceToAReceiver)
{
    const QByteArray data = FileBytes::random(40 * 1024 + 300, 41);
    for (const int mode : {int(ModemState::XMODEM1K), int(ModemState::YMODEM)}) {
        for (quint64 seed = 1; seed <= 12; ++seed) {
            Files f;
            const QString source = FileBytes::write(f.dir.filePath("late.bin"), data);
            ModemEnd sender(mode);
            sender.send({source});
            StandardReceiver receiver(mode == ModemState::YMODEM);
            VirtualLine line(sender, receiver.peer);
            line.holdBToA = lateAnswers(seed);
            line.run();
            EXPECT_GT(sender.state.Status, 0) << mode << " " << seed;
            EXPECT_EQ(receiver.data.left(data.size()), data) << mode << " " << seed;
            EXPECT_EQ(receiver.copies, 0) << mode << " " << seed;
            EXPECT_EQ(receiver.outOfStep, 0) << mode << " " << seed;
        }
    }
}

// rx and rb empty their input right after each answer: a block that reaches them at the moment
// of the answer is thrown away and costs their time-out. Every block goes a moment (a millisecond)
// after the answer it follows, a refused one too, and no later: refusals add no other pause.
TEST(ModemFault, EveryBlockComesAMomentAfterTheAnswerItFollows)
{
    Files f;
    ModemEnd sender(ModemState::XMODEMCRC);
    sender.send({f.source(5000)});
    ScriptedPeer peer;
    int blocks = 0;
    qint64 answeredAt = -1;
    peer.scheduled = {{0, C}};
    peer.react = [&](const QByteArray &got, qint64 now) {
        if (now == answeredAt)
            return QByteArray(); // gone with the input it empties
        answeredAt = now;
        if (got.startsWith('\x02'))
            return ++blocks % 2 == 1 ? NAK : ACK;
        return got == EOT ? ACK : QByteArray();
    };
    VirtualLine(sender, peer).run();
    EXPECT_EQ(sender.state.Status, 5120);
    EXPECT_EQ(blocks, 10);
    // The blocks at 1, 2, ... 10 ms; only the end waits longer after the answer it follows.
    ASSERT_EQ(sender.writes.size(), 11);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(sender.writes.at(i).first, i + 1) << i;
    EXPECT_EQ(sender.writes.constLast().first, 60);
}

// A YMODEM file's first block waits a moment after the "C" that follows its header's answer, as
// rb empties its input right after it; the blocks after it go as soon as they are answered.
TEST(ModemFault, AFilesFirstBlockWaitsAMomentAfterItsRequest)
{
    Files f;
    QTemporaryDir target;
    ModemEnd sender(ModemState::YMODEM);
    ModemEnd receiver(ModemState::YMODEM);
    sender.send({f.source(3000)});
    receiver.receive(target.path());
    VirtualLine(sender, receiver).run();
    ASSERT_EQ(receiver.state.Status, 1); // files received
    // The header, then the file's blocks (numbered from 1), then the end of the batch.
    QList<qint64> times;
    for (const auto &write : sender.writes) {
        if (write.second.size() > 3)
            times.append(write.first);
    }
    ASSERT_EQ(times.size(), 5);
    const qint64 toFirst = times.at(1) - times.at(0);
    const qint64 toSecond = times.at(2) - times.at(1);
    EXPECT_EQ(toFirst - toSecond, 50) << toFirst << " " << toSecond;
}

} // namespace
