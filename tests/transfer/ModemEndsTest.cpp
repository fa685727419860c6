// How a transfer's end meets its peer: the peer's cancel is final the moment it is seen, whatever
// the line brings after it; a peer that took our cancel for noise is told again; a cancel that an
// earlier sender left on the line does not end a receive that has just begun; and a file replaced
// while its send waits for the receiver is announced as the file that goes.
#include "FileBytes.h"
#include "StandardReceiver.h"
#include "ToolLikeSender.h"
#include "VirtualLine.h"

#include "transfer/ModemBlock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const QByteArray NAK("\x15"), ACK("\x06"), EOT("\x04");
const QByteArray Cancel = QByteArray(8, '\x18') + QByteArray(8, '\b');

QList<qint64> timesOf(const ModemEnd &end, const QByteArray &bytes)
{
    QList<qint64> times;
    for (const auto &write : end.writes) {
        if (write.second == bytes)
            times.append(write.first);
    }
    return times;
}

// A device that prints a line every 5 ms from a moment on, for three seconds.
void printsFrom(ScriptedPeer &peer, qint64 fromMs)
{
    for (qint64 at = fromMs; at < fromMs + 3000; at += 5)
        peer.scheduled.append({at, "device says hello\r\n"});
}

// The peer cancels: our side's result is decided as its second CAN comes in, whether the line
// is quiet after it or a device goes on printing.
TEST(ModemEnds, APeersCancelIsFinalAtOnceWhateverFollows)
{
    for (const bool weSend : {true, false}) {
        for (const bool prints : {false, true}) {
            SCOPED_TRACE(std::string(weSend ? "send" : "receive") + (prints ? ", prints" : ""));
            QTemporaryDir dir;
            const QByteArray data = FileBytes::random(8 * 1024, 5);
            ModemEnd ours(ModemState::XMODEM1K);
            ScriptedPeer peer;
            constexpr qint64 CancelAt = 1000;
            if (weSend) {
                ours.send({FileBytes::write(dir.filePath("out.bin"), data)});
                // It takes the first block, then says nothing until it cancels.
                peer.scheduled = {{0, "C"}};
                peer.react = [](const QByteArray &got, qint64) {
                    return got.startsWith('\x02') && got.at(1) == 1 ? ACK : QByteArray();
                };
            } else {
                ours.receive(dir.filePath("in.bin"));
                peer.react = [&](const QByteArray &got, qint64 now) {
                    return got == "C" && now < CancelAt ? crcBlock(1, data.left(1024))
                                                        : QByteArray();
                };
            }
            peer.scheduled.append({CancelAt, Cancel});
            if (prints)
                printsFrom(peer, CancelAt + 1);
            qint64 decidedAt = -1;
            ours.state.onDecided = [&] { decidedAt = ours.link.now(); };
            VirtualLine(ours, peer).run();
            EXPECT_EQ(ours.state.Status, ModemState::PeerCanceled);
            EXPECT_EQ(decidedAt, CancelAt);
            // A peer that cancelled is not told.
            EXPECT_TRUE(timesOf(ours, Cancel).isEmpty());
        }
    }
}

// A sender interrupted right behind its EOT: the cancel that follows is its own even when it
// comes twice (the tool's and a second one, or a doubled byte between them) or a device prints
// right after it, and it is final as it comes, not after the rest of the line has been searched
// for a block.
TEST(ModemEnds, ACancelRightBehindAnEotIsTheSendersAtOnce)
{
    const QByteArray Twice = Cancel + QByteArray(10, '\x18') + QByteArray(11, '\b');
    const QByteArray ThenPrints = Cancel + "device says hello\r\n";
    for (const QByteArray &cancel : {Cancel, Twice, ThenPrints}) {
        SCOPED_TRACE(cancel.size());
        QTemporaryDir dir;
        const QByteArray data = FileBytes::random(1024, 9);
        ModemEnd ours(ModemState::XMODEM1K);
        ours.receive(dir.filePath("in.bin"));
        ScriptedPeer peer;
        qint64 eotAt = -1;
        peer.react = [&](const QByteArray &got, qint64 now) {
            if (got == "C" && eotAt < 0)
                return crcBlock(1, data);
            if (got == ACK && eotAt < 0) {
                eotAt = now;
                return EOT + cancel;
            }
            return QByteArray();
        };
        qint64 decidedAt = -1;
        ours.state.onDecided = [&] { decidedAt = ours.link.now(); };
        VirtualLine(ours, peer).run();
        ASSERT_GE(eotAt, 0);
        EXPECT_EQ(ours.state.Status, ModemState::PeerCanceled);
        EXPECT_GE(decidedAt, eotAt);
        EXPECT_LE(decidedAt, eotAt + ours.state.lineQuietMs * 2);
    }
}

// rb waits a second after an EOT, and anything that comes meanwhile makes it take the EOT for
// noise: it throws that away and asks for the end again a second later. A cancel that went as the
// EOT went is told again then, so that rb leaves instead of waiting for a sender that is gone.
TEST(ModemEnds, AReceiverThatTookTheCancelForNoiseIsToldAgain)
{

    QTemporaryDir dir;
    ModemEnd sender(ModemState::XMODEM1K);
    sender.send({FileBytes::write(dir.filePath("out.bin"), FileBytes::random(3000, 7))});
    StandardReceiver receiver(false);
    receiver.eotNakAfterMs = 1000;
    receiver.throwsAwayBeforeNak = true;
    VirtualLine line(sender, receiver.peer);
    qint64 eotAt = -1;
    line.onTime = [&](qint64 now) {
        if (eotAt < 0 && !sender.writes.isEmpty() && sender.writes.constLast().second == EOT) {
            eotAt = now;
            sender.state.Cancel = true;
        }
    };
    line.run();
    ASSERT_GE(eotAt, 0);
    EXPECT_EQ(sender.state.Status, ModemState::UserCanceled);
    const QList<qint64> cancels = timesOf(sender, Cancel);
    ASSERT_EQ(cancels.size(), 2);
    // The first after a moment's wait for the EOT's answer, the second once the receiver has
    // asked for the end again and the line is quiet after it.
    EXPECT_LT(cancels.at(0), eotAt + 1000);
    EXPECT_GE(cancels.at(1), eotAt + 1000);
    EXPECT_LE(cancels.at(1), eotAt + 1200);
    EXPECT_TRUE(sender.state.Log.contains(
        "The peer still showed the transfer (NAK, 1 bytes): the CAN bytes go again."));
}

// A send cancelled as a block goes out over a slow line: the cancel follows the rest of the block
// and the receiver reads it as part of it; finding the block spoilt, it waits for a quiet second
// and asks again. It is told again then, two seconds after the first telling.
TEST(ModemEnds, AReceiverThatTookTheCancelForTheRestOfABlockIsToldAgain)
{
    constexpr qint64 BlockOnTheLineMs = 1100; // 1 KiB at 9600 baud
    constexpr qint64 QuietSecondMs = 1000;
    QTemporaryDir dir;
    ModemEnd sender(ModemState::XMODEM1K);
    sender.send({FileBytes::write(dir.filePath("out.bin"), FileBytes::random(3000, 7))});
    ScriptedPeer receiver;
    receiver.scheduled.append({0, "C"});
    bool askedAgain = false;
    receiver.react = [&](const QByteArray &got, qint64 now) {
        if (!askedAgain && got.size() > 1024) {
            askedAgain = true;
            receiver.scheduled.append({now + QuietSecondMs, NAK});
        }
        return QByteArray();
    };
    VirtualLine line(sender, receiver);
    line.holdAToB = [](const QByteArray &bytes, qint64) {
        return bytes.size() > 1024 ? BlockOnTheLineMs : 0;
    };
    qint64 blockAt = -1;
    line.onTime = [&](qint64 now) {
        if (blockAt < 0 && !sender.writes.isEmpty() &&
            sender.writes.constLast().second.size() > 1024) {
            blockAt = now;
            sender.state.Cancel = true;
        }
    };
    line.run();
    ASSERT_GE(blockAt, 0);
    ASSERT_TRUE(askedAgain);
    EXPECT_EQ(sender.state.Status, ModemState::UserCanceled);
    const QList<qint64> cancels = timesOf(sender, Cancel);
    ASSERT_EQ(cancels.size(), 2);
    EXPECT_GE(cancels.at(1), blockAt + BlockOnTheLineMs + QuietSecondMs);
    EXPECT_TRUE(sender.state.Log.contains(
        "The peer still showed the transfer (NAK, 1 bytes): the CAN bytes go again."));
}

// A sender interrupted as it left writes its cancel onto the line, which reaches a receive that
// has just begun. In the first second, before any block, that cancel is thrown away once and the
// request goes again, as the tools' receivers do; a sender that cancels again has cancelled, and
// so has one that cancels later.
TEST(ModemEnds, ACancelLeftByAnEarlierSenderIsThrownAwayOnce)
{
    struct Case
    {
        const char *name;
        QList<qint64> cancels;
        qint64 result; // 0: cancelled; else the file arrives
    };
    const QByteArray data = FileBytes::random(6 * 1024, 9);
    for (const Case &c : {Case{"a leftover, then a new sender", {500}, data.size()},
                          Case{"a leftover, then a sender that cancels", {500, 800}, 0},
                          Case{"a cancel after the first second", {1500}, 0}}) {
        QTemporaryDir dir;
        ModemEnd receiver(ModemState::XMODEM1K);
        receiver.receive(dir.filePath("in.bin"));
        // The new sender starts after the last cancel: it never sees our first request.
        ToolLikeSender sender(data, c.cancels.constLast() + 100);
        for (const qint64 at : c.cancels)
            sender.peer.scheduled.append({at, Cancel});
        const qint64 end = VirtualLine(receiver, sender.peer).run();
        EXPECT_EQ(receiver.state.Status, c.result) << c.name;
        if (c.result > 0) {
            EXPECT_EQ(FileBytes::read(dir.filePath("in.bin")), data) << c.name;
            EXPECT_TRUE(sender.delivered) << c.name;
            EXPECT_LT(end, 2000) << c.name; // at once, not after a time-out
        }
    }
}

// The file to send is replaced after the send opened it and before its receiver asked for it: the
// header block announces the length of the file that goes, which its path no longer names.
TEST(ModemEnds, AFileReplacedBeforeItsHeaderIsAnnouncedAsTheFileThatGoes)
{
    QTemporaryDir dir;
    const QByteArray sent = FileBytes::random(50000, 11);
    const QString path = FileBytes::write(dir.filePath("data.bin"), sent);
    ModemEnd sender(ModemState::YMODEM);
    sender.send({path});
    StandardReceiver receiver(true);
    receiver.peer.scheduled = {{1000, "C"}};
    VirtualLine line(sender, receiver.peer);
    line.extraWakes = {500};
    line.onTime = [&](qint64 now) {
        if (now == 500) {
            const QString other =
                FileBytes::write(dir.filePath("other.bin"), QByteArray(70000, 'n'));
            ASSERT_EQ(
                ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()),
                0);
        }
    };
    line.run();
    ASSERT_GT(sender.state.Status, 0);
    const QByteArray header = receiver.peer.received.mid(3, 128);
    EXPECT_EQ(ModemBlock::parsePacket0(header).length, 50000);
    EXPECT_EQ(receiver.data.left(sent.size()), sent);
    EXPECT_EQ(receiver.data.size(), 49 * 1024);
}

// A YMODEM sender that ends its file before the length its header announced (it took an answer
// for a block that was never accepted): the receive is no success, and the sender is told.
TEST(ModemEnds, AnEndBeforeTheAnnouncedLengthIsNoSuccess)
{
    QTemporaryDir dir;
    ModemEnd receiver(ModemState::YMODEM);
    receiver.receive(dir.path());
    ScriptedPeer sender;
    int step = 0;
    sender.react = [&](const QByteArray &got, qint64) -> QByteArray {
        if (got.endsWith('C') && step == 0) {
            ++step;
            return crcBlock(0, QByteArray("short.bin") + '\0' + "5000 0 0");
        }
        if (got.endsWith('C') && step == 1) {
            ++step;
            return crcBlock(1, QByteArray(1024, 'a'));
        }
        if (got.endsWith(ACK) && step == 2) {
            ++step;
            return EOT; // three blocks short
        }
        return QByteArray();
    };
    VirtualLine(receiver, sender).run();
    EXPECT_EQ(receiver.state.Status, ModemState::Failed);
    EXPECT_EQ(receiver.lastMsg(), "recv error: the sender ended short.bin after 1024 of the 5000 "
                                  "bytes it announced, aborting.");
    EXPECT_FALSE(timesOf(receiver, Cancel).isEmpty());
    // The EOT got no ACK, and nothing of the file stays.
    EXPECT_FALSE(receiver.writtenBytes().endsWith(ACK));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
