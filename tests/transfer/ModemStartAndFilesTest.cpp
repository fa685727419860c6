// Requests that waited on the line before a send started, a received XMODEM file that replaces
// an existing one only when complete, and the packet total counted in the blocks in use.
#include "FileBytes.h"
#include "VirtualLine.h"

#include "transfer/ModemBlock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QByteArray ACK("\x06"), EOT("\x04"), CAN("\x18");

int timesWritten(const ModemEnd &end, char start, int number)
{
    int n = 0;
    for (const auto &write : end.writes) {
        const QByteArray &b = write.second;
        n += b.size() > 3 && b.at(0) == start && std::uint8_t(b.at(1)) == number ? 1 : 0;
    }
    return n;
}

TEST(ModemStart, RequestsThatWaitedTogetherAreOneRequest)
{
    // A receiver asked twice before our send began ("CC" handed over by the window): the second
    // request is not the answer to the first block.
    QTemporaryDir dir;
    const QString source = FileBytes::write(dir.filePath("a.bin"), FileBytes::random(3000, 21));
    ModemEnd sender(ModemState::XMODEM1K);
    sender.send({source});
    sender.link.feed("CC");
    ScriptedPeer peer;
    int blocks = 0;
    peer.react = [&](const QByteArray &got, qint64) {
        if (got == EOT)
            return ACK;
        if (got.size() != 1029)
            return QByteArray();
        ++blocks;
        return ACK;
    };
    VirtualLine(sender, peer).run();
    EXPECT_EQ(sender.state.Status, 3072);
    EXPECT_EQ(timesWritten(sender, 0x02, 1), 1);
    EXPECT_EQ(blocks, 3);
    EXPECT_FALSE(sender.state.Log.join('\n').contains("send error"))
        << sender.state.Log.join('\n').toStdString();
}

// A YMODEM receiver like rb that loses our first header block (it empties its input after its
// request) and asks for it again with a bare "C" ten seconds later; a data block where it waits
// for a header is a sync error, on which it cancels.
struct HeaderLosingReceiver
{
    HeaderLosingReceiver()
    {
        peer.scheduled = {{0, "C"}};
        peer.react = [this](const QByteArray &got, qint64 now) { return take(got, now); };
    }
    QByteArray take(const QByteArray &got, qint64 now)
    {
        if (got == EOT) {
            waitsForHeader = true;
            return ACK + "C";
        }
        const bool header = got.size() >= 3 && std::uint8_t(got.at(1)) == 0;
        if (waitsForHeader && !header)
            return CAN + CAN;
        if (waitsForHeader && headersLost++ == 0) {
            peer.scheduled.append({now + 10000, "C"});
            return {};
        }
        if (header && got.mid(3, 1) == QByteArray(1, '\0'))
            return ACK; // the end of the batch
        waitsForHeader = false;
        ++accepted;
        return header ? ACK + "C" : ACK;
    }
    ScriptedPeer peer;
    bool waitsForHeader = true;
    int headersLost = 0;
    int accepted = 0;
};

TEST(ModemStart, BareRequestAfterAHeaderBlockAsksForItAgain)
{
    QTemporaryDir dir;
    ModemEnd sender(ModemState::YMODEM);
    sender.send({FileBytes::write(dir.filePath("a.bin"), FileBytes::random(3000, 22))});
    HeaderLosingReceiver receiver;
    VirtualLine(sender, receiver.peer).run();
    EXPECT_EQ(sender.state.Status, 1) << sender.state.Log.join('\n').toStdString();
    EXPECT_EQ(timesWritten(sender, 0x01, 0), 3); // twice the file's header, then the batch's end
    EXPECT_EQ(receiver.accepted, 4);             // its header and three data blocks
}

TEST(ModemStart, TheCheckAskedForIsShownBeforeTheFirstBlockIsThrough)
{
    QTemporaryDir dir;
    ModemEnd sender(ModemState::YMODEM);
    sender.send({FileBytes::write(dir.filePath("a.bin"), "abc")});
    ScriptedPeer peer;
    peer.scheduled = {{0, "C"}};
    VirtualLine(sender, peer).run(2000);
    ASSERT_GE(sender.posts.size(), 2);
    QVariantMap first;
    for (const QVariantMap &post : std::as_const(sender.posts)) {
        if (post.value("Status").toLongLong() == ModemState::Transferring) {
            first = post;
            break;
        }
    }
    EXPECT_TRUE(first.value("CRCmode").toBool());
    EXPECT_EQ(first.value("TotalPackets").toInt(), 0);
}

// An XMODEM sender of one 128-byte block that stops after the number of blocks given: 0 sends
// nothing at all, 1 sends the block and EOT, -1 sends the block and then cancels.
struct OneBlockSender
{
    explicit OneBlockSender(int how)
    {
        peer.react = [this, how](const QByteArray &got, qint64) -> QByteArray {
            if (how == 0)
                return {};
            if (!started && (got == "\x15" || got == "C")) {
                started = true;
                const QByteArray data(128, 'n');
                return ModemBlock::makeSendHeader(128, 1) + data +
                       ModemBlock::makeSendChecksum(got == "C", data);
            }
            if (started && got == ACK && !ended) {
                ended = true;
                return how > 0 ? EOT : CAN + CAN;
            }
            return {};
        };
    }
    ScriptedPeer peer;
    bool started = false;
    bool ended = false;
};

TEST(ModemFiles, XmodemReceiveReplacesAFileOnlyWhenComplete)
{
    struct Case
    {
        const char *name;
        int sender;
        bool cancelByUs;
        qint64 status;
        bool replaced;
    };
    const Case cases[] = {
        {"no sender", 0, false, ModemState::Failed, false},
        {"user cancel", 0, true, ModemState::UserCanceled, false},
        {"sender cancels", -1, false, 0, false},
        {"complete", 1, false, 128, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString target = FileBytes::write(dir.filePath("old.txt"), "the old contents");
        ModemEnd receiver(ModemState::XMODEM, 2, 3);
        receiver.receive(target);
        OneBlockSender sender(c.sender);
        VirtualLine line(receiver, sender.peer);
        line.extraWakes = {1500};
        line.onTime = [&](qint64 now) {
            if (c.cancelByUs && now >= 1500)
                receiver.state.Cancel = true;
        };
        line.run();
        EXPECT_EQ(receiver.state.Status, c.status) << receiver.state.Log.join('\n').toStdString();
        EXPECT_EQ(FileBytes::read(target),
                  c.replaced ? QByteArray(128, 'n') : QByteArray("the old contents"));
        // Nothing else is left in the folder.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.txt"});
    }
}

TEST(ModemState, PacketTotalIsCountedInTheBlocksInUse)
{
    ModemState s;
    s.mFileSize = 300 * 1024;
    EXPECT_EQ(s.filePackets(), 0); // no data block yet: unknown
    for (int i = 0; i < 1145; ++i) {
        ++s.total_packets;
        s.countDataBlock(128);
    }
    EXPECT_EQ(s.filePackets(), 2400);
    // A sender that changes to 1024-byte blocks: the rest is counted in those.
    ++s.total_packets;
    s.countDataBlock(1024);
    EXPECT_EQ(s.filePackets(), 1146 + (300 * 1024 - 1145 * 128 - 1024 + 1023) / 1024);
    EXPECT_EQ(s.GetSnapshot().value("FilePackets").toLongLong(), s.filePackets());
}

} // namespace
