/*
 * Checks how outgoing data is cut into pieces, how long to wait after each, and what progress to
 * show. One way goes byte by byte, where each step says whether to send what has gathered and how
 * long to pause; the other sends whole packets. Delays are in microseconds and add up when several
 * apply. The last tests cover echo matching, capture labels and the sleep while output drains.
 */
#include "PrintQt.h"
#include "transmit/TxPacer.h"
#include "transmit/XmitRules.h"

#include <gtest/gtest.h>

namespace {

// One write and the pause after it, in microseconds.
struct Chunk
{
    QByteArray bytes;
    qint64 delay;
    friend bool operator==(const Chunk &a, const Chunk &b)
    {
        return a.bytes == b.bytes && a.delay == b.delay;
    }
};

void PrintTo(const Chunk &c, std::ostream *os)
{
    PrintTo(c.bytes, os);
    *os << " +" << c.delay << "us";
}

// A per-character run as the thread makes it: bytes gather until a step says to send.
QList<Chunk> characterRun(const QByteArray &data, int packetSize, const TxPacingSettings &s)
{
    TxPacer pacer(data.size(), packetSize);
    QList<Chunk> chunks;
    QByteArray pending;
    for (qsizetype j = 0; j < data.size(); ++j) {
        pending.append(data[j]);
        // Asked after the byte was appended, so a byte that triggers a delay is the last one of
        // its chunk.
        const TxPacer::CharStep step = pacer.characterStep(j, data[j], s);
        if (step.sendNow) {
            chunks.append({pending, step.delay});
            pending.clear();
        }
    }
    // The final byte must always flush, or the end of the data would never be sent.
    EXPECT_TRUE(pending.isEmpty()) << "bytes left behind";
    return chunks;
}

TxPacingSettings lineDelay(const QByteArray &chars, bool matchAll)
{
    TxPacingSettings s;
    s.lineDelayEnabled = true;
    s.lineDelay = 500;
    s.lineDelayChars = chars;
    s.lineDelayMatchAllChars = matchAll;
    return s;
}

TEST(TxPacerTest, LineDelayAfterAnyOfTheCharacters)
{
    // CR and LF each match alone, so the pair causes two pauses. The final "e" goes out because
    // the data ends, with no delay.
    const QList<Chunk> expected{{"ab\r", 500}, {"\n", 500}, {"cd\n", 500}, {"e", 0}};
    EXPECT_EQ(characterRun("ab\r\ncd\ne", 100, lineDelay("\r\n", false)), expected);
}

TEST(TxPacerTest, LineDelayAfterTheWholeSequenceOnly)
{
    // In the second part the repeated CR breaks the partial match without starting a new one, so
    // the LF after it causes no pause.
    const QList<Chunk> expected{{"a\r\n", 500}, {"b\r\r\nc", 0}};
    EXPECT_EQ(characterRun("a\r\nb\r\r\nc", 100, lineDelay("\r\n", true)), expected);
    // The sequence compares ASCII letters without case; any-of matching is byte-exact.
    EXPECT_EQ(characterRun("xok", 100, lineDelay("OK", true)), (QList<Chunk>{{"xok", 500}}));
    EXPECT_EQ(characterRun("xok", 100, lineDelay("OK", false)), (QList<Chunk>{{"xok", 0}}));
    // An empty sequence matches nowhere instead of after every byte.
    EXPECT_EQ(characterRun("ab", 100, lineDelay("", true)), (QList<Chunk>{{"ab", 0}}));
}

TEST(TxPacerTest, CharacterDelayAddsToLineAndPacketDelays)
{
    TxPacingSettings s = lineDelay("\n", false);
    s.charDelayEnabled = true;
    s.charDelay = 100;
    s.packetDelayEnabled = true;
    s.packetDelay = 7000;
    // The packet size is 3. The line feed waits 100 + 500, "b" ends the packet and waits 100 +
    // 7000, and "c" is in a short last packet and gets only the character delay.
    const QList<Chunk> expected{{"a", 100}, {"\n", 600}, {"b", 7100}, {"c", 100}};
    EXPECT_EQ(characterRun("a\nbc", 3, s), expected);
}

TEST(TxPacerTest, PacketEndsAndTheLastByteAlwaysFlush)
{
    TxPacingSettings s = lineDelay("\r", false);
    s.packetDelayEnabled = true;
    s.packetDelay = 9;
    // The single byte "g" does not fill its packet, so it is sent without the packet delay.
    const QList<Chunk> expected{{"abc", 9}, {"def", 9}, {"g", 0}};
    EXPECT_EQ(characterRun("abcdefg", 3, s), expected);
    // All options turned off during a run: nothing is stranded in the pending chunk.
    const QList<Chunk> off{{"abc", 0}, {"def", 0}, {"g", 0}};
    EXPECT_EQ(characterRun("abcdefg", 3, TxPacingSettings{}), off);
}

TEST(TxPacerTest, EchoWaitSendsEveryByteAlone)
{
    TxPacingSettings s;
    // Each echo is awaited before the next byte, so no two bytes may share a chunk, even without
    // any delay.
    s.waitForRemoteEcho = true;
    EXPECT_TRUE(TxPacer::perCharacter(s));
    EXPECT_EQ(characterRun("ab", 100, s), (QList<Chunk>{{"a", 0}, {"b", 0}}));
    EXPECT_FALSE(TxPacer::perCharacter(TxPacingSettings{}));
}

TEST(TxPacerTest, PacketSizeBelowOneIsReadAsOne)
{
    // With size 1, five bytes make five packets, and packet 4 is the last byte.
    for (int size : {0, -1, -1000}) {
        TxPacer pacer(5, size);
        EXPECT_EQ(pacer.packetSize(), 1);
        EXPECT_EQ(pacer.packets(), 5);
        EXPECT_EQ(pacer.packet("abcde", 4), "e");
    }
    TxPacer empty(0, 0);
    EXPECT_EQ(empty.packets(), 0);
}

TEST(TxPacerTest, PacketRunOfTwoAndAHalfPackets)
{
    const QByteArray data(10, 'x');
    TxPacer pacer(data.size(), 4);
    // Ten bytes in packets of four give 4, 4 and 2.
    ASSERT_EQ(pacer.packets(), 3);
    TxPacingSettings s;
    s.packetDelayEnabled = true;
    s.packetDelay = 1000;
    // The index counts from 0 and its own packet as sent. The text rounds while the bar value
    // truncates, so two of three packets show 67% but 666.
    const QString texts[] = {"Sending...  33%", "Sending...  67%", "Sending...  100%"};
    const int values[] = {333, 666, 1000};
    const qsizetype left[] = {6, 2, 0};
    for (qsizetype i = 0; i < 3; ++i) {
        EXPECT_EQ(TxPacer::packetProgressText(i, 3), texts[i]);
        EXPECT_EQ(TxPacer::packetProgressValue(i, 3), values[i]);
        EXPECT_EQ(pacer.bytesLeftAfterPacket(i), left[i]);
    }
    EXPECT_EQ(pacer.packet(data, 2).size(), 2);
    // 1000 plus four bytes at 86.8 is 1347.2, cut to 1347.
    EXPECT_EQ(pacer.packetWait(4, 86.8, s), std::optional<qint64>(1347));
    EXPECT_EQ(pacer.packetWait(2, 86.8, s), std::nullopt); // shorter last packet
    s.packetDelayEnabled = false;
    EXPECT_EQ(pacer.packetWait(4, 86.8, s), std::nullopt);
}

TEST(TxPacerTest, CharacterProgressNeverShowsFullBeforeTheEnd)
{
    EXPECT_EQ(TxPacer::startText(), "Sending...  0%");
    // The first argument is the number of bytes already sent, unlike the packet functions, which
    // take an index.
    EXPECT_EQ(TxPacer::characterProgressText(1, 3), "Sending... 33%");
    EXPECT_EQ(TxPacer::characterProgressValue(1, 3), 333);
    // 99.9 percent rounds to 100 in the text, while the bar value is cut to 999 and stays below
    // its maximum of 1000.
    EXPECT_EQ(TxPacer::characterProgressText(999, 1000), "Sending... 100%");
    EXPECT_EQ(TxPacer::characterProgressValue(999, 1000), 999);
    TxPacer pacer(10, 4);
    // The argument is the index of the last byte sent, so index 3 means four of ten are gone.
    EXPECT_EQ(pacer.bytesLeftAfterChunk(3), 6);
    EXPECT_EQ(pacer.bytesLeftAfterChunk(9), 0);
}

TEST(TxPacerTest, TransmitTimeIsAddedAndTruncated)
{
    // Three bytes take 260.4, and the sum 1260.4 loses its fraction.
    EXPECT_EQ(TxPacer::withTransmitTime(1000, 3, 86.8), 1260);
    EXPECT_EQ(TxPacer::withTransmitTime(0, 0, 86.8), 0);
}

TEST(XmitRulesTest, EchoArrivesWhenTheUnreadBytesEndWithTheChunk)
{
    // Only the end of the unread bytes has to match, so earlier unrelated input does not hide the
    // echo.
    EXPECT_TRUE(XmitRules::echoArrived("junkAB", "ab"));
    EXPECT_TRUE(XmitRules::echoArrived("a", "a"));
    EXPECT_FALSE(XmitRules::echoArrived("ABx", "ab"));
    EXPECT_FALSE(XmitRules::echoArrived("b", "ab"));
    EXPECT_FALSE(XmitRules::echoArrived("\xc4", "\xe4")); // only ASCII letters ignore case
    // These two characters differ in the same single bit as an upper and a lower case letter, so a
    // comparison that merely ignored that bit would accept them.
    EXPECT_FALSE(XmitRules::echoArrived("[", "{"));
}

TEST(XmitRulesTest, CaptureLabelAndDrainSleep)
{
    EXPECT_EQ(XmitRules::captureLabel(1), "Sent 1 Byte:");
    EXPECT_EQ(XmitRules::captureLabel(12), "Sent 12 Bytes:");
    EXPECT_EQ(XmitRules::drainSleepMs(1041.67, 10), 10);
    EXPECT_EQ(XmitRules::drainSleepMs(8.68, 100), 0);
}

} // namespace
