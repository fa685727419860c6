/*
 * Feeds chunks of bytes to a CaptureWriter and compares what it returns with the exact bytes
 * expected in the capture file. A fixed clock and a simple text filter make the output
 * predictable. Most cases build their settings with options() and pass a list of chunks through
 * run(), which uses one writer for the whole list. The others hold a writer themselves, because
 * they look at its remainder and byte count between calls or flush it at the end.
 */
#include "capture/CaptureWriter.h"
#include "core/TerminalSettings.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

const QString Stamp = QStringLiteral("12:00:01.250");

// Both hooks are replaced, so a test depends neither on the time of day nor on a window. The text
// filter changes a copy and leaves the piece it was given alone.
CaptureWriter fixedClockWriter()
{
    CaptureWriter writer;
    writer.timeStamp = [] { return Stamp; };
    // Plain text stands for the capture rules of the window: bells become dots.
    writer.plainText = [](const QByteArray &piece) {
        return QByteArray(piece).replace('\x07', '.');
    };
    return writer;
}

// The arguments of one write() call: the bytes, the label (empty for none) and the flag that asks
// for writing at once.
struct Chunk
{
    Chunk(const QByteArray &bytes, const QString &text = QString(), bool now = false)
        : data(bytes)
        , label(text)
        , immediate(now)
    {}
    // Lets a test write a plain literal. The text ends at its first zero byte, so data that may
    // contain one has to come in as a QByteArray.
    Chunk(const char *bytes, const QString &text = QString(), bool now = false)
        : Chunk(QByteArray(bytes), text, now)
    {}
    QByteArray data;
    QString label;
    bool immediate = false;
};

// Starts from the default capture settings and sets just the five fields under test. In the cases
// below, format 0 is raw, 1 is hex and 2 is plain text.
CaptureSettings options(int format, bool stamp, bool wait = false, bool retain = false,
                        bool hexLines = true)
{
    CaptureSettings o = TerminalSettings().capture;
    o.CaptureFormat = format;
    o.CaptureTimeStamp = stamp;
    o.CaptureWaitForTerminationString = wait;
    o.CaptureRetainTerminationString = retain;
    o.CaptureFormatHexData = hexLines;
    return o;
}

// One writer serves all chunks, so the held rest, the last label and the open hex line carry over
// from chunk to chunk. Nothing is flushed at the end: bytes still held are missing from the
// result, and the tests count on that.
QByteArray run(const CaptureSettings &o, const QList<Chunk> &chunks)
{
    CaptureWriter writer = fixedClockWriter();
    QByteArray out;
    for (const Chunk &chunk : chunks)
        out += writer.write(chunk.data, chunk.label, chunk.immediate, o);
    return out;
}

const QString Rx8 = QStringLiteral("Received 8 Bytes:");
const QString Tx2 = QStringLiteral("Sent 2 Bytes:");

// Every format against every mode, with the chunks "a\r\nb" then "c\r\n".
TEST(CaptureFormats, EveryFormatAndOptionCombination)
{
    // With waiting on, the first chunk gives the piece "a" and holds "b", and the second completes
    // "bc". Without waiting, each chunk is written whole, so the second stamp stands before "c"
    // instead of before "bc".
    const QList<Chunk> two = {{"a\r\nb"}, {"c\r\n"}};
    const struct
    {
        const char *name;
        CaptureSettings o = TerminalSettings().capture;
        QByteArray expected;
    } cases[] = {
        {"raw direct", options(0, false), "a\r\nbc\r\n"},
        {"raw direct stamped", options(0, true), "12:00:01.250\ta\r\nb\n12:00:01.250\tc\r\n\n"},
        {"raw pieces", options(0, false, true), "abc"},
        {"raw pieces retained", options(0, false, true, true), "a\r\nbc\r\n"},
        {"raw pieces stamped", options(0, true, true), "12:00:01.250\ta\n12:00:01.250\tbc\n"},
        {"raw pieces stamped retained", options(0, true, true, true),
         "12:00:01.250\ta\r\n\n12:00:01.250\tbc\r\n\n"},
        {"plain direct", options(2, false), "a\r\nbc\r\n"},
        {"plain pieces stamped", options(2, true, true), "12:00:01.250\ta\n12:00:01.250\tbc\n"},
        {"hex lines", options(1, false), "61 0D 0A 62 63 0D 0A "},
        {"hex lines stamped", options(1, true),
         "12:00:01.250\t61 0D 0A 62\n12:00:01.250\t63 0D 0A\n"},
        {"hex direct", options(1, false, false, false, false), "61 0D 0A 62 63 0D 0A "},
        {"hex direct stamped", options(1, true, false, false, false),
         "12:00:01.250\t61 0D 0A 62\n12:00:01.250\t63 0D 0A\n"},
        {"hex pieces", options(1, false, true, false, false), "61 62 63 "},
        {"hex pieces retained", options(1, false, true, true, false), "61 0D 0A 62 63 0D 0A "},
        {"hex pieces stamped", options(1, true, true, false, false),
         "12:00:01.250\t61\n12:00:01.250\t62 63\n"},
        {"hex pieces stamped retained", options(1, true, true, true, false),
         "12:00:01.250\t61 0D 0A\n12:00:01.250\t62 63 0D 0A\n"},
        {"unknown format", options(5, true, true), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run(c.o, two), c.expected) << c.name;
}

TEST(CaptureFormats, WorkedExampleOfAStampedLabelledTerminatedLine)
{
    CaptureWriter writer = fixedClockWriter();
    const CaptureSettings o = options(0, true, true);
    // Set by hand as if an earlier chunk had left it. Joined with the new data it reads
    // "T=21.5\r\nT=2": the first part is a complete line and the last three bytes are held again.
    writer.CaptureRemainder = "T=2";
    const QByteArray out = writer.write("1.5\r\nT=2", Rx8, false, o);
    EXPECT_EQ(out, "\n-----> Received 8 Bytes:\n12:00:01.250\tT=21.5\n");
    EXPECT_EQ(writer.CaptureRemainder, "T=2");
    // The count follows the bytes of the chunk, 3 + 2 + 3 = 8, not the longer text that was
    // written with label and stamp.
    EXPECT_EQ(writer.ByteCount, 8u);
}

TEST(CaptureFormats, LabelsForBothDirections)
{
    const QList<Chunk> chunks = {
        {"12345678", Rx8}, {"hi", Tx2, true}, {"ABCDEFGH", Rx8}, {"hi", Tx2, true}};
    // The direction changes with each chunk here, so each one gets its own label block.
    EXPECT_EQ(run(options(0, false), chunks),
              "\n-----> Received 8 Bytes:\n12345678\n-----> Sent 2 Bytes:\nhi"
              "\n-----> Received 8 Bytes:\nABCDEFGH\n-----> Sent 2 Bytes:\nhi");
    // Chunks of one direction and one length share their label block.
    EXPECT_EQ(
        run(options(0, false), {{"1234", "Received 4 Bytes:"}, {"5678", "Received 4 Bytes:"}}),
        "\n-----> Received 4 Bytes:\n12345678");
}

TEST(CaptureFormats, LabelledSentDataIsWrittenAtOnceWhileAReceivedLineWaits)
{
    const QList<Chunk> chunks = {
        {"wait", "Received 4 Bytes:"}, {"go", Tx2, true}, {"ed\r\n", "Received 4 Bytes:"}};
    // The label of "wait" is written at once although its bytes are held. "go" passes them by, and
    // "ed" with the termination string then completes "waited" under a new label, because the sent
    // label came between.
    EXPECT_EQ(run(options(0, false, true), chunks),
              "\n-----> Received 4 Bytes:\n\n-----> Sent 2 Bytes:\ngo"
              "\n-----> Received 4 Bytes:\nwaited");
    // Unlabelled sent data joins the waiting line.
    EXPECT_EQ(run(options(0, false, true), {{"wait"}, {"go"}, {"ed\r\n"}}), "waitgoed");
}

TEST(CaptureFormats, HexLinesBreakAcrossCalls)
{
    const QByteArray five("\x01\x02\x03\x04\x05");
    const QByteArray ten = five + five;
    // A hex line holds 16 bytes. Five and five leave room for six of the next ten, so the break
    // falls inside the third chunk and four bytes follow. A full line ends without a blank, while
    // an open one keeps its blank for the byte to come.
    EXPECT_EQ(run(options(1, false), {{five}, {five}, {ten}}),
              "01 02 03 04 05 01 02 03 04 05 01 02 03 04 05 01\n02 03 04 05 ");
    // A label block ends the open line; the next line starts afresh.
    EXPECT_EQ(run(options(1, false), {{five}, {five, "Received 5 Bytes:"}}),
              "01 02 03 04 05 \n-----> Received 5 Bytes:\n01 02 03 04 05 ");
    // Stamped: every line of one call carries the call's one stamp.
    const QByteArray forty(40, '\x11');
    // Forty bytes make two lines of 16 and one of 8. When stamped, the short last line is closed
    // with a newline too, so the next call can begin with its own stamp.
    const QByteArray line16 = "12:00:01.250\t" + QByteArray("11 ").repeated(15) + "11\n";
    EXPECT_EQ(run(options(1, true), {{forty}}),
              line16 + line16 + "12:00:01.250\t" + QByteArray("11 ").repeated(7) + "11\n");
}

// Each run() begins with a new writer and an empty remainder, so whatever is missing from a result
// here is still held, such as the "b" after the termination string.
TEST(CaptureFormats, TerminationStringEdges)
{
    // Split across chunks: found, since the pending rest joins the next chunk.
    EXPECT_EQ(run(options(0, true, true), {{"a\r"}, {"\nb"}}), "12:00:01.250\ta\n");
    // Two in a row: an empty piece, a stamp alone on its line.
    EXPECT_EQ(run(options(0, true, true), {{"a\r\n\r\n"}}), "12:00:01.250\ta\n12:00:01.250\t\n");
    // With the termination string retained, the two empty pieces consist of nothing else, so the
    // output equals the input.
    EXPECT_EQ(run(options(0, false, true, true), {{"\r\n\r\n"}}), "\r\n\r\n");
    // No termination string in the chunk: nothing yet.
    EXPECT_EQ(run(options(0, true, true), {{"abc"}}), "");
    // The immediate flag does not change the hex format.
    EXPECT_EQ(run(options(1, false, true, false, false), {{"a\r\nb", QString(), true}}), "61 ");
}

// Where the file must come out the same whichever way the bytes were cut into chunks.
TEST(CaptureFormats, OneByteAtATimeGivesTheSameFileAsOneChunk)
{
    // Holds a bell for the text filter, two termination strings in a row and an unterminated tail
    // longer than one hex line.
    const QByteArray data("line one\r\nline\x07two\r\n\r\nthird without end 0123456789ABCDEF!");
    // The stamped formats that do not wait are left out: they stamp each call, so their output
    // does depend on how the bytes were cut.
    const struct
    {
        const char *name;
        CaptureSettings o = TerminalSettings().capture;
    } cases[] = {
        {"raw direct", options(0, false)},
        {"raw pieces", options(0, false, true)},
        {"raw pieces retained", options(0, false, true, true)},
        {"raw pieces stamped", options(0, true, true)},
        {"plain direct", options(2, false)},
        {"plain pieces stamped retained", options(2, true, true, true)},
        {"hex lines", options(1, false)},
        {"hex direct", options(1, false, false, false, false)},
        {"hex pieces", options(1, false, true, false, false)},
        {"hex pieces stamped retained", options(1, true, true, true, false)},
    };
    for (const auto &c : cases) {
        QList<Chunk> drip;
        for (char byte : data)
            drip.append(Chunk(QByteArray(1, byte)));
        EXPECT_EQ(run(c.o, drip), run(c.o, {{data}})) << c.name;
    }
}

TEST(CaptureFormats, ACutChunkStillWritesItsLabelAndStamp)
{
    CaptureWriter writer = fixedClockWriter();
    // A label and a stamp are written even for a chunk without bytes. Without either of them, as
    // in the next call, the result is empty.
    EXPECT_EQ(writer.write(QByteArray(), Rx8, false, options(0, true)),
              "\n-----> Received 8 Bytes:\n12:00:01.250\t\n");
    EXPECT_EQ(writer.write(QByteArray(), QString(), false, options(1, false)), "");
    EXPECT_EQ(writer.ByteCount, 0u);
}

// A peer that never sends the termination string: what is held stays bounded and is written as
// one piece past the limit; nothing of it is lost.
TEST(CaptureFormats, UnterminatedDataIsHeldOnlyUpToItsLimit)
{
    CaptureWriter writer = fixedClockWriter();
    // The limit of 65536 bytes equals 16 blocks, so the 1000 blocks sent below go past it many
    // times.
    writer.RemainderLimit = 64 * 1024;
    const CaptureSettings o = options(0, false, true, true);
    const QByteArray block(4096, 'x');
    QByteArray out;
    qsizetype mostHeld = 0;
    for (int i = 0; i < 1000; ++i) {
        out += writer.write(block, QString(), false, o);
        mostHeld = qMax(mostHeld, writer.CaptureRemainder.size());
    }
    // One block of slack is allowed, which makes the bound 65536 + 4096 = 69632 bytes.
    EXPECT_LE(mostHeld, writer.RemainderLimit + block.size());
    // The forced pieces carry no termination string that never came.
    EXPECT_EQ(out.size() + writer.CaptureRemainder.size(), 1000 * block.size());
    EXPECT_FALSE(out.contains("\r\n"));
    // A termination string split at the edge of the held bytes is still found.
    writer.reset();
    writer.write(QByteArray(10, 'y') + "\r", QString(), false, o);
    EXPECT_EQ(writer.write("\nz", QString(), false, o), QByteArray(10, 'y') + "\r\n");
    EXPECT_EQ(writer.CaptureRemainder, "z");
}

TEST(CaptureFormats, StopWritesThePendingRestOnlyWhenStampedAndTerminated)
{
    CaptureWriter writer = fixedClockWriter();
    // No termination string arrives, so write() holds the four bytes and they come out only
    // through flushRemainder(), already formatted as hex.
    writer.write("rest", QString(), false, options(1, true, true, false, false));
    EXPECT_EQ(writer.flushRemainder(options(1, true, true, false, false)),
              "12:00:01.250\t72 65 73 74\n");
    EXPECT_TRUE(writer.CaptureRemainder.isEmpty());
    // The same without a stamp: the rest is held as before, but flushing gives nothing for the
    // file.
    writer.write("rest", QString(), false, options(0, false, true));
    EXPECT_TRUE(writer.flushRemainder(options(0, false, true)).isEmpty());
}

} // namespace
