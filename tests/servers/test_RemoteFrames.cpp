// Remote-control frames as plain bytes: writing, assembling (whole, split, dripped, several,
// with garbage), the time-out of a frame that does not complete, and the opcode table.
#include "servers/OPCodes.h"
#include "servers/RemoteFrameReader.h"
#include "servers/Remote_Packet.h"

#include <gtest/gtest.h>

namespace {

// The spaces are there for the reader and are taken out before decoding, so "1F 02" gives the two
// bytes 1F and 02.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The constructor takes the identifier, and the other fields are set afterwards. The arguments
// follow the order in which these fields stand in a written frame.
Remote_Packet packet(quint8 id, quint8 op, quint8 window, const QByteArray &data)
{
    Remote_Packet p(id);
    p.OPCode = op;
    p.TerminalID = window;
    p.Data = data;
    return p;
}

} // namespace

TEST(RemoteFrame, PacketsAreWrittenByteExact)
{
    struct Case
    {
        Remote_Packet packet;
        QByteArray frame;
    };
    // A frame is the start byte 1F, two length bytes with the low one first, identifier, opcode,
    // window and data. The length counts the data alone: "AB" gives 02 00 in a frame of eight
    // bytes. The last case passes its size because a zero byte would otherwise end the text.
    const Case cases[] = {
        {packet(7, 50, 0, "AB"), hex("1F 02 00 07 32 00 41 42")},
        {packet(200, 255, 255, ""), hex("1F 00 00 C8 FF FF")},
        {packet(9, 254, 255, ""), hex("1F 00 00 09 FE FF")},
        {packet(1, 0, 3, QByteArray("\x00\xff", 2)), hex("1F 02 00 01 00 03 00 FF")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.packet.frame().toHex(' '), c.frame.toHex(' '));
    // 256 is the smallest size that needs the high length byte, so a swapped byte order shows
    // here: 00 01, in a frame of 6 + 256 bytes.
    const QByteArray big = packet(1, 2, 3, QByteArray(256, 'x')).frame();
    EXPECT_EQ(big.size(), 262);
    EXPECT_EQ(big.mid(1, 2), hex("00 01"));
    // Longer data is cut to what the length field can say, never wrapped.
    const QByteArray huge = packet(1, 2, 3, QByteArray(70000, 'y')).frame();
    // A length wrapped to 16 bits would be 70000 - 65536 = 4464, so the size tells cutting from
    // wrapping.
    EXPECT_EQ(huge.size(), 6 + 65535);
    EXPECT_EQ(huge.mid(1, 2), hex("FF FF"));
}

TEST(RemoteFrame, AFreshPacketNeverCarriesIdentifier255)
{
    const Remote_Packet fresh;
    EXPECT_EQ(fresh.OPCode, 0);
    EXPECT_EQ(fresh.TerminalID, 255);
    EXPECT_TRUE(fresh.Data.isEmpty());
    // One packet shows one identifier; 2000 of them would take a counter round an eight-bit range
    // more than seven times.
    for (int i = 0; i < 2000; ++i)
        ASSERT_LT(Remote_Packet().PacketID, 255);
}

TEST(RemoteFrame, ReadsAssembleEveryCompleteFrameInOrder)
{
    // The frames are 11, 6 and 7 bytes long. The cuts below rest on that: four bytes of the first
    // end inside its header, and eight end two bytes into its data.
    const QByteArray a = packet(1, 50, 0, "hello").frame();
    const QByteArray b = packet(2, 0, 255, "").frame();
    const QByteArray c = packet(3, 55, 4, "9").frame();
    struct Case
    {
        const char *name;
        QList<QByteArray> reads;
        QList<quint8> ids;
        // 1 while a begun frame waits for its rest, 0 when nothing is pending.
        int stateAfter;
    };
    // A byte that cannot start a frame discards the rest of its read, even a whole frame behind
    // it. The next read starts afresh, so the same frame sent again is found.
    const Case cases[] = {
        {"whole", {a}, {1}, 0},
        {"start byte alone, then the rest", {a.left(1), a.mid(1)}, {1}, 0},
        {"start and one length byte", {a.left(2), a.mid(2)}, {1}, 0},
        {"two frames in one read", {a + b}, {1, 2}, 0},
        {"three frames and a part", {a + b + c + a.left(4)}, {1, 2, 3}, 1},
        {"a part completed with the next frame", {a.left(8), a.mid(8) + b}, {1, 2}, 0},
        {"garbage before a frame", {"zz" + a}, {}, 0},
        {"garbage, then a frame", {"zz" + a, a}, {1}, 0},
        {"garbage after a frame", {a + "zz" + b}, {1}, 0},
        {"empty data", {b}, {2}, 0},
    };
    for (const Case &test : cases) {
        // Each case needs its own reader, since a part left by one case would join the first read
        // of the next.
        RemoteFrameReader reader;
        QList<quint8> ids;
        for (const QByteArray &read : test.reads) {
            for (const Remote_Packet &p : reader.feed(read, 0))
                ids.append(p.PacketID);
        }
        EXPECT_EQ(ids, test.ids) << test.name;
        EXPECT_EQ(reader.State(), test.stateAfter) << test.name;
    }
}

TEST(RemoteFrame, OneByteAtATimeGivesWhatTheWholeBufferGives)
{
    QByteArray stream;
    // The data grow from 0 to 19 * 13 = 247 bytes, so the stream has an empty frame and many
    // lengths, 2590 bytes in all.
    for (int i = 0; i < 20; ++i)
        stream += packet(quint8(i), quint8(i * 7), quint8(i), QByteArray(i * 13, char(i))).frame();
    RemoteFrameReader whole;
    const QList<Remote_Packet> expected = whole.feed(stream, 0);
    ASSERT_EQ(expected.size(), 20);
    RemoteFrameReader drip;
    QList<Remote_Packet> dripped;
    // The time stays 0 for every byte, so the time-out cannot interfere.
    for (char byte : stream)
        dripped += drip.feed(QByteArray(1, byte), 0);
    // The sizes must agree before the loop below indexes both lists.
    ASSERT_EQ(dripped.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(dripped[i].PacketID, expected[i].PacketID);
        EXPECT_EQ(dripped[i].OPCode, expected[i].OPCode);
        EXPECT_EQ(dripped[i].TerminalID, expected[i].TerminalID);
        EXPECT_EQ(dripped[i].Data, expected[i].Data);
    }
}

TEST(RemoteFrame, AFrameThatDoesNotCompleteInTimeTimesOutOnce)
{
    // The time-out is given here and the current time with each call, so the test needs no real
    // waiting. A deadline of -1 means that no frame is pending.
    RemoteFrameReader reader(1000);
    EXPECT_EQ(reader.deadline(), -1);
    reader.feed(hex("1F 05 00"), 100);
    EXPECT_EQ(reader.State(), 1);
    // The time of the first byte plus the time-out: 100 + 1000.
    EXPECT_EQ(reader.deadline(), 1100);
    EXPECT_FALSE(reader.timedOut(1099));
    // Bytes that keep trickling do not move the deadline.
    reader.feed(hex("01 32"), 900);
    EXPECT_EQ(reader.deadline(), 1100);
    EXPECT_TRUE(reader.timedOut(1100));
    // The call that reports the time-out also drops the pending frame, so asking again, however
    // late, gives false.
    EXPECT_FALSE(reader.timedOut(5000));
    EXPECT_EQ(reader.State(), 0);
    // The rest of the broken frame does not begin one: it is dropped.
    EXPECT_TRUE(reader.feed(hex("00 41 42 43"), 1200).isEmpty());
    EXPECT_EQ(reader.State(), 0);
    // A new frame starts a new time.
    EXPECT_EQ(reader.feed(packet(5, 0, 0, "").frame().left(3), 2000).size(), 0);
    EXPECT_EQ(reader.deadline(), 3000);
}

TEST(OpcodeTable, NamesAndCodesGoBothWays)
{
    struct Case
    {
        int code;
        const char *name;
    };
    // A code without an entry gets a text that holds its number, so Name() has an answer for it
    // too.
    const Case cases[] = {
        {0, "OP_PING"},       {252, "ACK_TIMEOUT"},      {132, "OP_FILE_TRANSFER_STATUS"},
        {255, "ACK_SUCCESS"}, {2, "Unknown OP Code: 2"}, {250, "Unknown OP Code: 250"}};
    for (const Case &c : cases)
        EXPECT_EQ(OPCodes::Name(quint8(c.code)), c.name);
    EXPECT_EQ(OPCodes::Code("ACK_SUCCESS"), 255);
    EXPECT_EQ(OPCodes::Code("OP_FILE_TRANSFER_STATUS"), 132);
    // An unknown name gives 0, which is also the code of OP_PING, so the result alone does not
    // tell the two apart.
    EXPECT_EQ(OPCodes::Code("OP_NOTHING"), 0);
    int entries = 0;
    // The counter is an int because a quint8 would wrap from 255 to 0 and the loop would never
    // end.
    for (int code = 0; code < 256; ++code) {
        const QString name = OPCodes::Name(quint8(code));
        if (name.startsWith("Unknown"))
            continue;
        ++entries;
        EXPECT_EQ(OPCodes::Code(name), code);
    }
    // Adding or removing a table entry means changing this count as well.
    EXPECT_EQ(entries, 75);
}
