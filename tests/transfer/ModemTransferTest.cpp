// Our sender against our receiver over a virtual line: every mode and the sizes around the block
// boundaries, a YMODEM batch, and the receiver's fall-back for a sender without a header block.
#include "FileBytes.h"
#include "VirtualLine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What an XMODEM receiver keeps: whole blocks, the last one padded with SUB.
QByteArray padded(const QByteArray &data, int block)
{
    // At least one block, so an empty file still arrives as a block of SUB. For 129 bytes in
    // blocks of 128, (129 + 127) / 128 gives 2 blocks, and 127 bytes of SUB follow the data.
    const int blocks = qMax(1, int((data.size() + block - 1) / block));
    return data + QByteArray(blocks * block - data.size(), 0x1A);
}

// The ends are members while the line lives only in run(), so a test sets up both ends first and
// can still read their states, logs and writes when the line is gone.
struct Transfer
{
    explicit Transfer(int mode)
        : sender(mode)
        , receiver(mode)
    {}
    ModemEnd sender;
    ModemEnd receiver;
    qint64 run()
    {
        VirtualLine line(sender, receiver);
        return line.run();
    }
};

class EveryModeAndSize : public ::testing::TestWithParam<std::tuple<int, int>>
{
};

TEST_P(EveryModeAndSize, ArrivesWhole)
{
    const auto [mode, size] = GetParam();
    QTemporaryDir source;
    QTemporaryDir target;
    // The seed is fixed but differs from case to case, so a failing case repeats with the same
    // bytes: mode 2 with size 1000 gives 7002.
    const QByteArray data = FileBytes::random(size, quint32(size * 7 + mode));
    const QString file = FileBytes::write(source.filePath(QStringLiteral("data.bin")), data);
    Transfer t(mode);
    t.sender.send({file});
    const bool batch = mode == ModemState::YMODEM;
    const QString received = batch ? target.path() : target.filePath(QStringLiteral("out.bin"));
    t.receiver.receive(received);
    t.run();

    ASSERT_TRUE(t.sender.finished());
    ASSERT_TRUE(t.receiver.finished());
    if (batch) {
        // In a batch Status counts files. In the other modes it counts bytes with the padding, so
        // 129 bytes in mode 1 give 256.
        EXPECT_EQ(t.sender.state.Status, 1);
        EXPECT_EQ(t.receiver.state.Status, 1);
        // The header block carries the name and the length, so the file gets its own name and
        // loses the padding, unlike in the other modes.
        EXPECT_EQ(FileBytes::read(target.filePath(QStringLiteral("data.bin"))), data);
        EXPECT_EQ(QDir(target.path()).entryList(QDir::Files).size(), 1);
    } else {
        const QByteArray expected = padded(data, ModemState::blockSize(mode));
        EXPECT_EQ(FileBytes::read(received), expected);
        EXPECT_EQ(t.sender.state.Status, expected.size());
        EXPECT_EQ(t.receiver.state.Status, expected.size());
    }
    // The byte counts the window adds up are those that went over the line.
    EXPECT_EQ(t.sender.postedCount(QStringLiteral("TXbytes")), t.sender.writtenBytes().size());
    EXPECT_EQ(t.receiver.postedCount(QStringLiteral("RXbytes")), t.sender.writtenBytes().size());
    // Plain XMODEM is asked for with a NAK and checks by a single sum byte; the other three modes
    // use the 16-bit CRC.
    EXPECT_EQ(t.receiver.state.crc_mode, mode != ModemState::XMODEM);
}

// The largest is past the space a received file takes ahead at once, twice.
INSTANTIATE_TEST_SUITE_P(Modem, EveryModeAndSize,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4),
                                            ::testing::Values(0, 1, 127, 128, 129, 1000, 1024, 1025,
                                                              300000, (2 << 20) + 777)));

TEST(ModemTransfer, BlockNumbersWrapWithoutAnExtraByte)
{
    // 300 blocks of 1024: block 256 carries number 0 and is a plain data block.
    QTemporaryDir dir;
    // A whole number of blocks, so there is no padding and the copy can be compared with the data
    // itself. The last block carries the number 300 - 256 = 44.
    const QByteArray data = FileBytes::random(300 * 1024, 5);
    const QString file = FileBytes::write(dir.filePath(QStringLiteral("big")), data);
    Transfer t(ModemState::XMODEM1K);
    t.sender.send({file});
    t.receiver.receive(dir.filePath(QStringLiteral("copy")));
    t.run();
    EXPECT_EQ(FileBytes::read(dir.filePath(QStringLiteral("copy"))), data);
    // XMODEM sends no header block, so this log line can come only from the 256th data block. That
    // block must not be handled like a YMODEM header, after which the sender waits for another
    // "C".
    EXPECT_TRUE(t.sender.state.Log.contains(QStringLiteral("send: block 0")));
    EXPECT_FALSE(t.sender.state.Log.contains(QStringLiteral("Missing CRC from receiver")));
    // Nothing but ACK answers the data blocks: no stray "C" after the wrap.
    EXPECT_FALSE(t.receiver.writtenBytes().mid(1).contains('C'));
    EXPECT_EQ(t.receiver.state.error_count, 0);
}

TEST(ModemTransfer, YmodemBatchOfThreeWithANameCollision)
{
    QTemporaryDir source;
    QTemporaryDir target;
    const QByteArray a = FileBytes::random(1500, 1), b = FileBytes::random(0, 2),
                     c = FileBytes::random(4000, 3);
    FileBytes::write(target.filePath(QStringLiteral("a.txt")), "old");
    Transfer t(ModemState::YMODEM);
    t.sender.send({FileBytes::write(source.filePath(QStringLiteral("a.txt")), a),
                   FileBytes::write(source.filePath(QStringLiteral("b empty")), b),
                   FileBytes::write(source.filePath(QStringLiteral("c.dat")), c)});
    t.receiver.receive(target.path());
    t.run();

    EXPECT_EQ(t.sender.state.Status, 3);
    EXPECT_EQ(t.receiver.state.Status, 3);
    EXPECT_EQ(t.receiver.state.numFiles, 3);
    EXPECT_EQ(FileBytes::read(target.filePath(QStringLiteral("a.txt"))), "old");
    EXPECT_EQ(
        FileBytes::read(target.filePath(QStringLiteral("a.txt__ymodem_temp_2024-03-05 14-07-09"))),
        a);
    // The blank went out as "~", as the header block writes it.
    EXPECT_EQ(FileBytes::read(target.filePath(QStringLiteral("b~empty"))), b);
    // The 4000 bytes travel as four blocks of 1024, which is 4096; the announced length takes off
    // the last 96.
    EXPECT_EQ(FileBytes::read(target.filePath(QStringLiteral("c.dat"))), c);
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files).size(), 4); // no temporary file left
    // The last block sent is the empty header that ends the batch, and it has the number 0 too.
    EXPECT_EQ(t.sender.state.Log.constLast(), QStringLiteral("send: block 0"));
}

TEST(ModemTransfer, ReceiverFallsBackWhenTheSenderStartsAtBlockOne)
{
    QTemporaryDir dir;
    QTemporaryDir target;
    const QByteArray data = FileBytes::random(2000, 9);
    ModemEnd sender(ModemState::XMODEM1K);
    ModemEnd receiver(ModemState::YMODEM);
    sender.send({FileBytes::write(dir.filePath(QStringLiteral("plain")), data)});
    receiver.receive(target.path());
    VirtualLine(sender, receiver).run();

    EXPECT_EQ(sender.state.Status, 2048);
    EXPECT_EQ(receiver.state.Status, 1);
    EXPECT_EQ(receiver.state.Mode(), ModemState::XMODEM1K);
    EXPECT_TRUE(receiver.state.Log.contains(
        QStringLiteral("No sequence 0 received. Reverting to XMODEM1k")));
    const QStringList files = QDir(target.path()).entryList(QDir::Files);
    // Without a header block the receiver knows neither name nor length: the file keeps its
    // temporary name and the 48 bytes of SUB that fill 2000 up to 2048. ASSERT, because
    // constFirst() needs an entry.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.constFirst().startsWith(QStringLiteral("ymodem_temp_")));
    EXPECT_EQ(FileBytes::read(target.filePath(files.constFirst())), padded(data, 1024));
}

TEST(ModemTransfer, SenderLogOfASmallXmodemFile)
{
    QTemporaryDir dir;
    Transfer t(ModemState::XMODEM);
    t.sender.send(
        {FileBytes::write(dir.filePath(QStringLiteral("a.txt")), FileBytes::random(100, 4))});
    t.receiver.receive(dir.filePath(QStringLiteral("b.txt")));
    t.run();
    // The whole log is compared, its order included. The 128 bytes in the last line count the
    // padded block, not the 100 bytes of the file.
    EXPECT_EQ(
        t.sender.state.Log,
        QStringList({"standard checksum requested (NAK).", "Begin start sequence, packet_size=128",
                     "send: block 1", "send: at EOF", "sending EOT, awaiting ACK",
                     "Transmission successful (ACK received), 128 bytes"}));
    // 132-byte blocks: header, 128 data bytes, one checksum byte.
    EXPECT_EQ(t.sender.writes.constFirst().second.size(), 132);
}

TEST(ModemTransfer, SenderLogOfASmallYmodemFile)
{
    QTemporaryDir dir;
    QTemporaryDir target;
    Transfer t(ModemState::YMODEM);
    t.sender.send(
        {FileBytes::write(dir.filePath(QStringLiteral("a.txt")), FileBytes::random(100, 4))});
    t.receiver.receive(target.path());
    t.run();
    // The 1152 bytes are the 128 of the header block and the 1024 of the one data block. The start
    // lines come twice because the closing header waits for a "C" of its own.
    EXPECT_EQ(t.sender.state.Log,
              QStringList({"16-bit CRC requested (CRC).", "Begin start sequence, packet_size=1024",
                           "Sending a.txt", "send: block 0", "send: block 1", "send: at EOF",
                           "sending EOT, awaiting ACK",
                           "Transmission successful (ACK received), 1152 bytes",
                           // the receiver pauses a second between the files of a batch
                           "send error: expected NAK, CRC, EOT or CAN; got TIMEOUT",
                           "16-bit CRC requested (CRC).", "Begin start sequence, packet_size=1024",
                           "Sending NUL filename", "send: block 0"}));
    EXPECT_EQ(t.sender.writes.at(0).second.size(), 133);  // header block, SOH
    EXPECT_EQ(t.sender.writes.at(1).second.size(), 1029); // data block: STX, 3 + 1024 + 2
    // The length 3 is given because the literal contains a NUL. The 130 zeros after it are the 128
    // bytes of an empty header and the two bytes of its CRC, which is zero for data that is all
    // zeros.
    EXPECT_EQ(t.sender.writes.constLast().second,
              QByteArray("\x01\x00\xFF", 3) + QByteArray(130, '\0'));
}

} // namespace
