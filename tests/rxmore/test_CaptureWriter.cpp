/*
 * Checks the bytes that CaptureWriter produces for a capture file. Each call to write takes one
 * chunk with its label and returns what to append, depending on format, time stamps and waiting
 * for a termination string. The writer carries state between calls: the held rest, the last label,
 * the byte count and how full the open hex line is. Stopping a capture goes through flushRemainder
 * and starting one through reset.
 */
#include "capture/CaptureWriter.h"
#include "core/TerminalSettings.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

CaptureWriter stampedWriter()
{
    CaptureWriter writer;
    // A fixed time lets the expected files be written out as literals.
    writer.timeStamp = [] { return QStringLiteral("12:00:01.250"); };
    writer.plainText = [](const QByteArray &piece) {
        // Only BEL is converted, just enough to show that the plain text format goes through this
        // hook.
        return QByteArray(piece).replace('\x07', '.');
    };
    return writer;
}

// The constructors are left implicit so that the table can list chunks as bare strings or byte
// arrays in braces.
struct Chunk
{
    Chunk(const char *bytes, const QString &text = QString(), bool now = false)
        : data(bytes)
        , label(text)
        , immediate(now)
    {}
    Chunk(const QByteArray &bytes)
        : data(bytes)
    {}
    QByteArray data;
    QString label;
    bool immediate = false;
};

struct Case
{
    const char *name;
    CaptureSettings options = TerminalSettings().capture;
    QList<Chunk> chunks;
    QByteArray expected;
};

// Format 0 is raw, 1 is hex and 2 is plain text. The termination string keeps its default, which
// the waiting cases rely on being CR LF.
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

TEST(CaptureWriter, FileBytesByFormatAndMode)
{
    // Exactly one full line of hex output.
    const QByteArray sixteen("0123456789ABCDEF");
    // "T=2" and "1.5" arrive in separate chunks and are joined when CR LF comes; the "T" after it
    // stays held. Direct stamping closes every chunk with an LF, so a chunk that ends in CR LF
    // leaves an empty line. In hex, the 2 bytes of "AB" are followed by 14 more on the same line,
    // and the last 2 start the next. With stamps, 18 bytes make two closed lines, each with its
    // own stamp.
    const Case cases[] = {
        {"raw direct", options(0, false), {{"ab\r\n"}, {"c"}}, "ab\r\nc"},
        {"raw stamped",
         options(0, true),
         {{"ab"}, {"cd\r\n"}},
         "12:00:01.250\tab\n12:00:01.250\tcd\r\n\n"},
        {"raw waits for the termination string",
         options(0, false, true),
         {{"T=2"}, {"1.5\r\nT"}},
         "T=21.5"},
        {"raw waits, retained", options(0, false, true, true), {{"a\r\nb\r\n"}}, "a\r\nb\r\n"},
        {"stamped pieces",
         options(0, true, true),
         {{"T=2"}, {"1.5\r\nT=2"}},
         "12:00:01.250\tT=21.5\n"},
        {"immediate ignores the wait", options(0, false, true), {{"x", "", true}}, "x"},
        {"plain text converts", options(2, false), {{"a\x07"}}, "a."},
        {"unknown format writes nothing", options(7, true), {{"abc"}}, ""},
        {"hex lines continue the open line",
         options(1, false),
         {{"AB"}, {sixteen}},
         "41 42 30 31 32 33 34 35 36 37 38 39 41 42 43 44\n45 46 "},
        {"hex lines stamped",
         options(1, true),
         {{sixteen + "xy"}},
         "12:00:01.250\t30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46\n"
         "12:00:01.250\t78 79\n"},
        {"hex unformatted", options(1, false, false, false, false), {{"AB"}, {"C"}}, "41 42 43 "},
        {"hex unformatted pieces", options(1, false, true, true, false), {{"A\r\nB"}}, "41 0D 0A "},
        {"label block once per label",
         options(0, false),
         {{"a", "Received 1 Byte:"}, {"b", "Received 1 Byte:"}, {"cd", "Received 2 Bytes:"}},
         "\n-----> Received 1 Byte:\nab\n-----> Received 2 Bytes:\ncd"},
    };
    for (const Case &c : cases) {
        // A new writer for each case, since a held rest, a label or an open hex line would
        // otherwise leak into the next.
        CaptureWriter writer = stampedWriter();
        QByteArray out;
        for (const Chunk &chunk : c.chunks)
            out += writer.write(chunk.data, chunk.label, chunk.immediate, c.options);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(CaptureWriter, ByteCountAndRemainder)
{
    CaptureWriter writer = stampedWriter();
    const CaptureSettings stamped = options(0, true, true);
    EXPECT_TRUE(writer.write("1.5\r\nT=2", QString(), false, stamped).startsWith("12:00:01.250"));
    // Counts the bytes that came in, 3 + 2 + 3, with the held "T=2" included and the stamp left
    // out.
    EXPECT_EQ(writer.ByteCount, 8u);
    EXPECT_EQ(writer.CaptureRemainder, "T=2");
    // A chunk that a trigger cut to nothing still brings its label block (the window drops
    // chunks that arrive empty before they reach the writer).
    EXPECT_EQ(writer.write(QByteArray(), "cut", false, stamped), "\n-----> cut\n");
    EXPECT_EQ(writer.LastCaptureLabel, "cut");
    EXPECT_EQ(writer.CaptureRemainder, "T=2");
    // Stopping writes the pending rest as one stamped line, once.
    EXPECT_EQ(writer.flushRemainder(stamped), "12:00:01.250\tT=2\n");
    // The first flush emptied the remainder, so a second one cannot write it twice.
    EXPECT_TRUE(writer.flushRemainder(stamped).isEmpty());
    // Without stamps the rest is not written; the next start forgets it.
    writer.write("rest", QString(), false, options(0, false, true));
    EXPECT_TRUE(writer.flushRemainder(options(0, false, true)).isEmpty());
    writer.reset();
    EXPECT_EQ(writer.ByteCount, 0u);
    EXPECT_TRUE(writer.CaptureRemainder.isEmpty());
}

TEST(CaptureWriter, EmptyTerminationStringHoldsNothingBack)
{
    CaptureWriter writer = stampedWriter();
    CaptureSettings o = options(0, false, true);
    o.CaptureTerminationString.clear();
    // Waiting is on, but with no string to wait for the chunk goes straight through instead of
    // being held for good.
    EXPECT_EQ(writer.write("abc", QString(), false, o), "abc");
    EXPECT_TRUE(writer.CaptureRemainder.isEmpty());
}

TEST(CaptureWriter, DirectionLabels)
{
    // The singular is used for a count of 1.
    EXPECT_EQ(CaptureWriter::directionLabel("Received", 1), "Received 1 Byte:");
    EXPECT_EQ(CaptureWriter::directionLabel("Received", 8), "Received 8 Bytes:");
    EXPECT_EQ(CaptureWriter::directionLabel("Sent", 2), "Sent 2 Bytes:");
}

} // namespace
