/*
 * Pins down the bytes of the blocks a modem transfer exchanges, mostly as fixed values rather than
 * by building and reading back with the same code. Check fields, block headers and padding come
 * first, then the header block that announces a file, both as built and as parsed. The name taken
 * from such a block is raw, and safeFileName is the separate step that turns it into a plain one.
 */
#include "transfer/ModemBlock.h"
#include "transfer/ModemState.h"

#include <gtest/gtest.h>

namespace {

// Takes ints so that values above 0x7F need no cast at the call, and keeps NUL bytes, which a
// plain string literal would end at.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

TEST(ModemBlock, CrcTableHasThePublishedEntries)
{
    // Entry 1 is the polynomial itself, and the low entries shift it: entry 2 is 0x1021 * 2 =
    // 0x2042. A wrong polynomial or bit order shows here before it shows as a bad CRC.
    const auto &table = ModemBlock::crcTable();
    EXPECT_EQ(table[0], 0x0000);
    EXPECT_EQ(table[1], 0x1021);
    EXPECT_EQ(table[2], 0x2042);
    EXPECT_EQ(table[8], 0x8108);
    EXPECT_EQ(table[255], 0x1EF0);
}

TEST(ModemBlock, ChecksAreThoseOfTheProtocol)
{
    EXPECT_EQ(ModemBlock::calcCrc("123456789"), 0x31C3);
    EXPECT_EQ(ModemBlock::calcCrc(QByteArray()), 0);
    // The CRC starts from 0, so a run of zero bytes leaves it at 0 whatever its length.
    EXPECT_EQ(ModemBlock::calcCrc(QByteArray(300, '\0')), 0);
    EXPECT_EQ(ModemBlock::calcChecksum(QByteArray()), 0);
    EXPECT_EQ(ModemBlock::calcChecksum("123456789"), 0xDD); // 477 mod 256
    // 128 * 26 = 3328 = 13 * 256, so a block of nothing but 0x1A sums to 0, just as an empty one
    // does.
    EXPECT_EQ(ModemBlock::calcChecksum(QByteArray(128, 0x1A)), 0);
    EXPECT_EQ(ModemBlock::calcChecksum(QByteArray(1024, 0x1A)), 0);
    // The CRC goes out high byte first; the plain checksum is a single byte.
    EXPECT_EQ(ModemBlock::makeSendChecksum(true, "123456789"), bytes({0x31, 0xC3}));
    EXPECT_EQ(ModemBlock::makeSendChecksum(false, "123456789"), bytes({0xDD}));
}

TEST(ModemBlock, HeadersCarryStartByteNumberAndComplement)
{
    EXPECT_EQ(ModemBlock::makeSendHeader(128, 1), bytes({0x01, 0x01, 0xFE}));
    EXPECT_EQ(ModemBlock::makeSendHeader(1024, 0), bytes({0x02, 0x00, 0xFF}));
    EXPECT_EQ(ModemBlock::makeSendHeader(128, 255), bytes({0x01, 0xFF, 0x00}));
    // A size that is neither 128 nor 1024 gets no start byte, only the number and its complement,
    // 255 - 3 = 0xFC.
    EXPECT_EQ(ModemBlock::makeSendHeader(64, 3), bytes({0x03, 0xFC}));
}

TEST(ModemBlock, PaddingFillsButNeverShortens)
{
    QByteArray text("AB");
    ModemBlock::pad(text, 5, 0x1A);
    EXPECT_EQ(text, bytes({0x41, 0x42, 0x1A, 0x1A, 0x1A}));
    QByteArray full(1024, 'x');
    ModemBlock::pad(full, 128, 0x1A);
    EXPECT_EQ(full.size(), 1024);
}

// The block is cut in place, by two bytes for a CRC and one for a checksum, and that happens even
// when the check fails. A right check is not enough: the 60 bytes of the short read carry their
// own good CRC and still fail, because 128 were expected. A block too short to hold the check
// field ends up empty.
TEST(ModemBlock, VerifyCutsTheCheckFieldAndJudgesTheWholeBlock)
{
    const QByteArray data(128, 'd');
    struct Case
    {
        const char *name;
        bool crc;
        QByteArray block;
        bool ok;
        int left;
    };
    QByteArray changed = data + ModemBlock::makeSendChecksum(true, data);
    changed[5] = 'x';
    const Case cases[] = {
        {"good CRC", true, data + ModemBlock::makeSendChecksum(true, data), true, 128},
        {"good checksum", false, data + ModemBlock::makeSendChecksum(false, data), true, 128},
        {"one byte changed", true, changed, false, 128},
        {"short read", true, data.left(60) + ModemBlock::makeSendChecksum(true, data.left(60)),
         false, 60},
        {"nothing", true, QByteArray(), false, 0},
        {"one byte", true, QByteArray(1, 'x'), false, 0},
    };
    for (const Case &c : cases) {
        // A copy, since the call shortens what it is given.
        QByteArray block = c.block;
        const ModemBlock::CheckResult result = ModemBlock::verifyChecksum(c.crc, block, 128);
        EXPECT_EQ(result.ok, c.ok) << c.name;
        EXPECT_EQ(block.size(), c.left) << c.name;
    }
    QByteArray block = changed;
    const ModemBlock::CheckResult result = ModemBlock::verifyChecksum(true, block, 128);
    EXPECT_TRUE(ModemBlock::checksumFailLine(result).startsWith(
        QStringLiteral("recv error: checksum fail (theirs=")));
}

TEST(ModemBlock, HeaderBlockOfTheExampleFile)
{
    const QByteArray field = ModemBlock::makePacket0("my file.txt", 1234, 1700000000, 1024);
    // The blank in the name becomes a tilde, the length is decimal and the time octal. The text is
    // 11 + 1 + 5 + 11 + 4 = 32 bytes, and NULs fill it up to 128.
    const QByteArray text =
        QByteArray("my~file.txt") + '\0' + "1234 " + QByteArray::number(1700000000, 8) + " 0 0";
    ASSERT_EQ(text.size(), 32);
    EXPECT_EQ(field, text + QByteArray(96, '\0'));
}

TEST(ModemBlock, HeaderBlockSizesFollowTheTextLength)
{
    const auto textOf = [](int nameLength) {
        // name, NUL, "0 0 0 0": 8 bytes beyond the name for a length and time of 0
        return ModemBlock::makePacket0(QByteArray(nameLength, 'n'), 0, 0, 1024);
    };
    // 119 + 8 = 127 leaves room for one closing NUL in the short block. One more byte of name
    // fills all 128, so the long block is needed to keep that NUL.
    EXPECT_EQ(textOf(119).size(), 128); // 127 bytes of text
    EXPECT_EQ(textOf(119).back(), '\0');
    EXPECT_EQ(textOf(120).size(), 1024); // 128 bytes of text
    // Names of 127 and 128 bytes make texts past 128 bytes: the long form, NUL-ended.
    EXPECT_EQ(textOf(127).size(), 1024);
    // The literal is split because "\00" would be read as one octal escape and swallow the first
    // digit. Its size is given because the text starts with a NUL.
    EXPECT_EQ(textOf(128).mid(128, 8), QByteArray("\0"
                                                  "0 0 0 0",
                                                  8));
    // A name too long even for 1024 bytes is cut to 1023, which drops the length and time but
    // keeps the closing NUL.
    const QByteArray longName = textOf(2000);
    EXPECT_EQ(longName.size(), 1024);
    EXPECT_EQ(longName.left(1023), QByteArray(1023, 'n'));
    EXPECT_EQ(longName.back(), '\0');
    // With no name the numbers are left out too, and the block of NULs is what the parser below
    // reads as the end of a batch.
    EXPECT_EQ(ModemBlock::makePacket0(QByteArray(), 0, 0, 1024), QByteArray(128, '\0'));
}

TEST(ModemBlock, HeaderBlockParsing)
{
    struct Case
    {
        const char *name;
        QByteArray data;
        QByteArray file;
        // Tells an announced length of 0, an empty file, from no usable length; both leave length
        // at 0. Text such as 12ab or -5 counts as no length, not as 12 or 5.
        bool hasLength;
        qint64 length;
    };
    const QByteArray tail = QByteArray(100, '\0');
    const Case cases[] = {
        {"example", ModemBlock::makePacket0("my file.txt", 1234, 1700000000, 1024), "my~file.txt",
         true, 1234},
        {"blank kept",
         QByteArray("my file.txt\0"
                    "1234 0 0 0",
                    22) +
             tail,
         "my file.txt", true, 1234},
        {"end of batch", QByteArray(128, '\0'), "", false, 0},
        {"no length", QByteArray("a.bin", 5) + tail, "a.bin", false, 0},
        {"empty file",
         QByteArray("e\0"
                    "0 1 0 0",
                    9) +
             tail,
         "e", true, 0},
        {"not a number",
         QByteArray("x\0"
                    "12ab 0",
                    8) +
             tail,
         "x", false, 0},
        {"negative",
         QByteArray("x\0"
                    "-5 0",
                    6) +
             tail,
         "x", false, 0},
        {"hostile path",
         QByteArray("../../etc/passwd\0"
                    "5",
                    18) +
             tail,
         "../../etc/passwd", true, 5},
    };
    for (const Case &c : cases) {
        const ModemBlock::Packet0 packet = ModemBlock::parsePacket0(c.data);
        // The name comes back exactly as sent, directories included, so it must go through
        // safeFileName before it names a file.
        EXPECT_EQ(packet.name, c.file) << c.name;
        EXPECT_EQ(packet.hasLength, c.hasLength) << c.name;
        EXPECT_EQ(packet.length, c.length) << c.name;
    }
}

// Only the part after the last slash is kept, and each control character becomes one underscore.
// The result can be empty, as for ".." or a path that ends in a slash, so a caller has to be ready
// for that.
TEST(ModemBlock, AnnouncedNamesBecomePlainNames)
{
    const QPair<QString, QString> cases[] = {
        {"report.txt", "report.txt"},
        {"my file.txt", "my file.txt"},
        {"../x", "x"},
        {"/etc/passwd", "passwd"},
        {"dir/sub/", ""},
        {"..", ""},
        {".", ""},
        {"a\x01\x1b[2Jb\x7f", "a__[2Jb_"},
        {"new\nline", "new_line"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ModemBlock::safeFileName(c.first), c.second) << qPrintable(c.first);
}

TEST(ModemState, LookupCodeNamesBytes)
{
    EXPECT_EQ(ModemState::LookupCode(0x43), "CRC");
    EXPECT_EQ(ModemState::LookupCode(0x1A), "EOF");
    EXPECT_EQ(ModemState::LookupCode(0x0D), "0x0D");
    // A byte has to be passed as 0 to 255: as a negative char, 0xFF would be -1 and read as
    // TIMEOUT.
    EXPECT_EQ(ModemState::LookupCode(0xFF), "0xFF");
    EXPECT_EQ(ModemState::LookupCode(0x15), "NAK");
    // An empty reading has a name of its own, never that of a control byte.
    EXPECT_EQ(ModemState::LookupCode(-1), "TIMEOUT");
}

} // namespace
