/*
 * Feeds blocks of received bytes to RxTimeStamper and compares the stamped text that comes back.
 * Blocks pass through the stamp helper one after another on the same stamper, because an
 * unfinished line, a held rest and the pending addStamp flag carry over from call to call. Three
 * ways of working are covered: closing every block as a line, waiting for a line ending, and
 * waiting for a termination string. The numbered stamps show which call produced each line.
 */
#include "receive/RxTimeStamper.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

// A stamper with its settings.
struct Stamping : RxTimeStamper
{
    RxTimeStampSettings settings;
};

// Stamps "[1]", "[2]", ... so each block's stamp can be told apart.
Stamping makeStamper()
{
    Stamping stamper;
    stamper.settings.RXDataTimeStamp = true;
    stamper.settings.RXDataTimeStampSeparator = " ";
    // The counter lives inside the lambda and grows with each call. The expected texts rely on one
    // stamp being taken per non-empty block, even when that block shows none, so the numbers count
    // blocks and not lines.
    stamper.timeStamp = [n = 0]() mutable { return QStringLiteral("[%1]").arg(++n); };
    return stamper;
}

// Takes the data by value because DoRXDataTimeStamp replaces it in place. The default bufferLength
// of 1 stands for a view that already holds text; 0 would force a stamp at the start of the block.
QByteArray stamp(Stamping &stamper, QByteArray data, qsizetype bufferLength = 1)
{
    stamper.DoRXDataTimeStamp(data, bufferLength, stamper.settings);
    return data;
}

} // namespace

TEST(RxTimeStamper, OffOrEmptyPassesUnchanged)
{
    Stamping stamper = makeStamper();
    stamper.settings.RXDataTimeStamp = false;
    EXPECT_EQ(stamp(stamper, "a\r\nb"), "a\r\nb");
    stamper.settings.RXDataTimeStamp = true;
    EXPECT_EQ(stamp(stamper, ""), "");
}

TEST(RxTimeStamper, LineEndingsWithoutWaiting)
{
    Stamping stamper = makeStamper();
    // Both lines came in one block and share stamp 1. CR LF, a lone LF and, further down, a lone
    // CR each come out as a single LF.
    EXPECT_EQ(stamp(stamper, "one\r\ntwo\n"), "[1] one\n[1] two\n");
    // Without waiting, a block that has no line ending is closed with one.
    EXPECT_EQ(stamp(stamper, "part"), "[2] part\n");
    EXPECT_EQ(stamp(stamper, "rest\r"), "[3] rest\n");
}

TEST(RxTimeStamper, WaitingForEndOfLineStampsALineOnce)
{
    Stamping stamper = makeStamper();
    stamper.settings.RXDataTimeStampWaitForEOL = true;
    // Without this flag the first block would be taken as the continuation of a line and get no
    // stamp.
    stamper.addStamp = true;
    EXPECT_EQ(stamp(stamper, "hel"), "[1] hel");
    EXPECT_EQ(stamp(stamper, "lo\r\nwor"), "lo\n[2] wor");
    EXPECT_EQ(stamp(stamper, "ld\n"), "ld\n");
    // The block before ended a line, which only left a stamp due. It is written when the next byte
    // arrives, with that block's number: 4, since block 3 took a stamp it did not show.
    EXPECT_EQ(stamp(stamper, "x"), "[4] x");
}

TEST(RxTimeStamper, EmptyBufferStartsAStampedLine)
{
    Stamping stamper = makeStamper();
    stamper.settings.RXDataTimeStampWaitForEOL = true;
    // The view holds 5 characters and no stamp is due, so the text continues the open line.
    EXPECT_EQ(stamp(stamper, "a", 5), "a");
    EXPECT_EQ(stamp(stamper, "b", 0), "[2] b");
}

TEST(RxTimeStamper, TerminationStringHoldsTheRest)
{
    Stamping stamper = makeStamper();
    stamper.settings.RXDataTimeStampWaitForTerminationString = true;
    stamper.settings.RXDataTimeStampTerminationString = "#";
    EXPECT_EQ(stamp(stamper, "x#y"), "[1] x\n");
    EXPECT_EQ(stamper.RXDataRemainder, "y");
    EXPECT_EQ(stamp(stamper, "z#"), "[2] yz\n");
    EXPECT_EQ(stamp(stamper, "no end"), "");
    // The held "no end" is joined with " yet". The second # directly follows the first and ends an
    // empty piece, which still gets its own stamped line.
    EXPECT_EQ(stamp(stamper, " yet##"), "[4] no end yet\n[4] \n");

    stamper.settings.RXDataTimeStampRetainTerminationString = true;
    stamper.settings.RXDataTimeStampTerminationString = "END";
    EXPECT_EQ(stamp(stamper, "aEND"), "[5] aEND\n");
}

TEST(RxTimeStamper, RetainActsInLineEndingMode)
{
    Stamping stamper = makeStamper();
    stamper.settings.RXDataTimeStampRetainTerminationString = true;
    stamper.settings.RXDataTimeStampTerminationString = ";";
    // The string is not in the input: with retain on, it is put before the line feed of every
    // line, even though line endings do the splitting.
    EXPECT_EQ(stamp(stamper, "a\nb\n"), "[1] a;\n[1] b;\n");
}

TEST(RxTimeStamper, EmptyTerminationStringWaitsForLineEndings)
{
    Stamping stamper = makeStamper();
    stamper.settings.RXDataTimeStampWaitForTerminationString = true;
    stamper.addStamp = true;
    // An empty string could never be found, so the stamper waits for line endings instead and
    // shows partial lines at once, leaving nothing in RXDataRemainder.
    EXPECT_EQ(stamp(stamper, "ab"), "[1] ab");
    EXPECT_EQ(stamp(stamper, "c\nd"), "c\n[2] d");
    EXPECT_TRUE(stamper.RXDataRemainder.isEmpty());
}

TEST(RxTimeStamper, DripMatchesWholeWhenWaiting)
{
    const QByteArray data = "first line\r\nsecond\rthird\nlast";
    for (const bool termination : {false, true}) {
        Stamping whole = makeStamper();
        // A fixed stamp is needed because the byte-by-byte run takes one per byte, so numbered
        // stamps would differ between the two runs.
        whole.timeStamp = [] { return QStringLiteral("T"); };
        whole.settings.RXDataTimeStampWaitForEOL = !termination;
        whole.settings.RXDataTimeStampWaitForTerminationString = termination;
        whole.settings.RXDataTimeStampTerminationString = "\r";
        whole.addStamp = true;
        // Copied before any input, so both stampers start from the same state.
        Stamping drip = whole;
        const QByteArray expected = stamp(whole, data);
        QByteArray got;
        for (const char c : data)
            got += stamp(drip, QByteArray(1, c));
        // A CR LF split between two reads counts as two line endings; compare without it.
        if (!termination)
            EXPECT_EQ(got, QByteArray(expected).replace("line\n", "line\nT \n"));
        else
            EXPECT_EQ(got, expected);
        EXPECT_EQ(drip.RXDataRemainder, whole.RXDataRemainder);
    }
}

// A termination string that never comes: past maxHeldBytes what is held goes on as one stamped
// line (without the string, which never came), keeping only an end that may begin the string.
TEST(RxTimeStamper, HeldRestIsBoundedAndFlushedAsOneLine)
{
    struct Case
    {
        const char *terminator;
        bool retain;
        QList<QByteArray> blocks;
        QByteArray shown; // all output, block after block
        QByteArray held;
    };
    // With a limit of 7, "abcd" is held, and "efgh" makes 8 bytes, which go out under stamp 2. A
    // string found in the same block wins over the limit, as in the second row. With END, the last
    // two bytes stay behind, one fewer than its length: "abcdefghE" gives "abcdefg" and keeps
    // "hE", so that "ND" can still complete it.
    const Case cases[] = {
        {"#", false, {"abcd", "efgh", "ij"}, "[2] abcdefgh\n", "ij"},
        {"#", true, {"abcdefghij#"}, "[1] abcdefghij#\n", ""},
        {"END", false, {"abcdefEN", "D!"}, "[1] abcdef\n[2] \n", "!"},
        {"END", true, {"abcdefghE", "ND"}, "[1] abcdefg\n[2] hEND\n", ""},
        {"#", false, {"abcdefghijklmnopqrstuvwxyz"}, "[1] abcdefghijklmnopqrstuvwxyz\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.terminator);
        Stamping stamper = makeStamper();
        stamper.settings.RXDataTimeStampWaitForTerminationString = true;
        stamper.settings.RXDataTimeStampTerminationString = c.terminator;
        stamper.settings.RXDataTimeStampRetainTerminationString = c.retain;
        stamper.maxHeldBytes = 7;
        QByteArray shown;
        for (const QByteArray &block : c.blocks)
            shown += stamp(stamper, block);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(stamper.RXDataRemainder, c.held);
    }
}

// Each block is searched only where a termination string can end in it: a string split over
// many blocks is still found, and held bytes are never searched twice from the start.
TEST(RxTimeStamper, TerminatorSplitOverBlocksIsFound)
{
    Stamping stamper = makeStamper();
    stamper.settings.RXDataTimeStampWaitForTerminationString = true;
    stamper.settings.RXDataTimeStampTerminationString = "<END>";
    QByteArray shown;
    for (const char *block : {"one<", "E", "N", "D", "><E", "ND", ">tw", "o<END", ">"})
        shown += stamp(stamper, block);
    // The strings are completed by blocks 5, 7 and 9, hence these numbers. Nothing lies between
    // the first two, so the middle line is empty.
    EXPECT_EQ(shown, "[5] one\n[7] \n[9] two\n");
    EXPECT_TRUE(stamper.RXDataRemainder.isEmpty());
}
