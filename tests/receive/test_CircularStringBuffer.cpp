/*
 * Checks a ring buffer of bytes that keeps the newest data, counts what it pushes out and can be
 * resized while holding data. Short tests with worked offsets come first; a long random run then
 * compares the buffer step by step with a simple model that holds a block of the full capacity.
 * Further tests bound the memory taken, which has to follow the data held and not the capacity.
 * The last one gives the buffer an encoding and checks that decoding from its front never meets
 * half a character.
 */
#include "ProcessMemory.h"

#include "receive/CharacterStarts.h"
#include "receive/CircularStringBuffer.h"
#include "receive/ReceiveDecoder.h"

#include <QTextCodec>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Cycles through the letters a to z, starting at position from: digits(0, 3) is "abc" and
// digits(25, 2) is "za". Bytes that are lost or out of order therefore show in a comparison.
QByteArray digits(int from, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out.append(char('a' + (from + i) % 26));
    return out;
}

} // namespace

TEST(CircularStringBuffer, StartsEmpty)
{
    CircularStringBuffer buffer(10);
    EXPECT_EQ(buffer.Size(), 10);
    EXPECT_EQ(buffer.DataLength(), 0);
    EXPECT_EQ(buffer.Overflow(), 0);
    EXPECT_TRUE(buffer.Data().isEmpty());
    EXPECT_TRUE(buffer.ReadAll().isEmpty());
    EXPECT_TRUE(buffer.Read(3).isEmpty());
}

// 12 bytes go into 10 places, so "kl" overwrites "ab" and the oldest byte is now at offset 2. In a
// full buffer the write offset is the same. Reading 4 moves the offset to 6, and reading 5 more
// moves it to 11 - 10 = 1.
TEST(CircularStringBuffer, WrapKeepsNewestBytesInOrder)
{
    CircularStringBuffer buffer(10);
    buffer.Append("abcdef");
    buffer.Append("ghijkl");
    EXPECT_EQ(buffer.Data(), "cdefghijkl");
    EXPECT_EQ(buffer.DataLength(), 10);
    EXPECT_EQ(buffer.DataOffset(), 2);
    EXPECT_EQ(buffer.WriteOffset(), 2);
    EXPECT_EQ(buffer.Overflow(), 2);

    EXPECT_EQ(buffer.Read(4), "cdef");
    EXPECT_EQ(buffer.DataLength(), 6);
    EXPECT_EQ(buffer.DataOffset(), 6);
    EXPECT_EQ(buffer.Read(5), "ghijk"); // across the end of the block
    EXPECT_EQ(buffer.DataOffset(), 1);
    EXPECT_EQ(buffer.Data(), "l");
}

// The overflow is 15 - 10 = 5, not 8: the three bytes held before are replaced without being
// counted.
TEST(CircularStringBuffer, BlockLargerThanBufferKeepsItsTailAndCountsOnlyItsOwnDrop)
{
    CircularStringBuffer buffer(10);
    buffer.Append("xyz");
    const QByteArray block = digits(0, 15);
    buffer.Append(block);
    EXPECT_EQ(buffer.Data(), block.right(10));
    EXPECT_EQ(buffer.DataOffset(), 0);
    EXPECT_EQ(buffer.Overflow(), 5);
}

// The blocks have 1 to 23 bytes, less than the capacity of 37, so each byte pushed out is counted
// and the total is all that came in less 37.
TEST(CircularStringBuffer, ManyAppendsMatchAPlainTail)
{
    CircularStringBuffer buffer(37);
    QByteArray all;
    for (int i = 0; i < 200; ++i) {
        const QByteArray block = digits(i, i % 23 + 1);
        buffer.Append(block);
        all += block;
        ASSERT_EQ(buffer.Data(), all.right(37)) << "after append " << i;
    }
    EXPECT_EQ(buffer.Overflow(), all.size() - 37);
    buffer.Append(QByteArray());
    EXPECT_EQ(buffer.Overflow(), all.size() - 37);
}

TEST(CircularStringBuffer, ReadNeverGoesPastTheData)
{
    CircularStringBuffer buffer(10);
    buffer.Append("abcdef");
    buffer.Append("ghijkl"); // wrapped, 10 held from offset 2
    EXPECT_EQ(buffer.Read(1000), "cdefghijkl");
    EXPECT_EQ(buffer.DataLength(), 0);
    EXPECT_TRUE(buffer.Read(5).isEmpty());

    buffer.Append("mn");
    // Requests of zero or less take nothing; the read after them still finds both bytes.
    EXPECT_TRUE(buffer.Read(0).isEmpty());
    EXPECT_TRUE(buffer.Read(-4).isEmpty());
    EXPECT_EQ(buffer.Read(3), "mn");
}

// Emptying a buffer that holds data also sets its offset and overflow back to 0, here from an
// overflow of 2. With nothing held the call changes nothing, so the 7 set below survives.
TEST(CircularStringBuffer, ReadAllEmptiesButLeavesOverflowOfEmptyBuffer)
{
    CircularStringBuffer buffer(4);
    buffer.Append("abcdef");
    EXPECT_EQ(buffer.ReadAll(), "cdef");
    EXPECT_EQ(buffer.DataLength(), 0);
    EXPECT_EQ(buffer.DataOffset(), 0);
    EXPECT_EQ(buffer.Overflow(), 0);

    buffer.SetOverflow(7);
    EXPECT_TRUE(buffer.ReadAll().isEmpty());
    EXPECT_EQ(buffer.Overflow(), 7);
}

TEST(CircularStringBuffer, InitializeKeepsCapacity)
{
    CircularStringBuffer buffer(8);
    buffer.Append("0123456789");
    buffer.Initialize();
    EXPECT_EQ(buffer.Size(), 8);
    EXPECT_EQ(buffer.DataLength(), 0);
    EXPECT_EQ(buffer.Overflow(), 0);
    buffer.Append("ab");
    EXPECT_EQ(buffer.Data(), "ab");
}

// The size is raised to 1 instead of being refused, so SetSize reports success and the newest byte
// stays.
TEST(CircularStringBuffer, SizeBelowOneBecomesOne)
{
    for (const qsizetype size : {qsizetype(0), qsizetype(-5)}) {
        CircularStringBuffer made(size);
        EXPECT_EQ(made.Size(), 1);
        CircularStringBuffer resized(10);
        resized.Append("abc");
        EXPECT_TRUE(resized.SetSize(size));
        EXPECT_EQ(resized.Size(), 1);
        EXPECT_EQ(resized.Data(), "c");
        resized.Append("xy");
        EXPECT_EQ(resized.Data(), "y");
    }
}

TEST(CircularStringBuffer, ShrinkKeepsNewestAtOffsetZeroAndOverflowUnchanged)
{
    CircularStringBuffer buffer(10000);
    buffer.Append(digits(0, 9800));
    // Read is used and not ReadAll, which would put the offset back to 0. The data then start at
    // 9800, and the next 500 bytes lie as 200 before the end and 300 from the start.
    buffer.Read(9800);
    buffer.SetOverflow(3);
    const QByteArray held = digits(5, 500); // wraps around the end of the block
    buffer.Append(held);
    ASSERT_NE(buffer.DataOffset(), 0);
    EXPECT_TRUE(buffer.SetSize(100));
    EXPECT_EQ(buffer.Size(), 100);
    EXPECT_EQ(buffer.DataOffset(), 0);
    EXPECT_EQ(buffer.Data(), held.right(100));
    // The 400 bytes cut off by shrinking are not counted as overflow.
    EXPECT_EQ(buffer.Overflow(), 3);
}

TEST(CircularStringBuffer, GrowKeepsEverything)
{
    CircularStringBuffer buffer(6);
    buffer.Append("abcd");
    buffer.Append("efgh");
    EXPECT_TRUE(buffer.SetSize(20));
    EXPECT_EQ(buffer.Data(), "cdefgh");
    EXPECT_EQ(buffer.DataOffset(), 0);
    buffer.Append("ij");
    EXPECT_EQ(buffer.Data(), "cdefghij");
}

// No block of that size can be had, so SetSize returns false. The data are still moved to the
// front: they began at offset 2 before the call and at 0 after it.
TEST(CircularStringBuffer, RefusedSizeKeepsCapacityAndContents)
{
    CircularStringBuffer buffer(10);
    buffer.Append("abcdef");
    buffer.Append("ghijkl");
    EXPECT_FALSE(buffer.SetSize(std::numeric_limits<qsizetype>::max()));
    EXPECT_EQ(buffer.Size(), 10);
    EXPECT_EQ(buffer.Data(), "cdefghijkl");
    EXPECT_EQ(buffer.DataOffset(), 0);
}

namespace {

// The ring over a block of the whole capacity, as the buffer's offsets describe it: the model
// every buffer must match, whatever memory it actually holds.
struct FixedRing
{
    // At least one byte, as in the buffer itself, which also keeps the remainders below from
    // dividing by zero.
    explicit FixedRing(qsizetype capacity)
        : block(std::max<qsizetype>(capacity, 1), '\0')
    {}

    void append(const QByteArray &data)
    {
        const qsizetype c = data.size();
        const qsizetype b = block.size();
        if (c == 0)
            return;
        // A block larger than the capacity replaces everything and counts just its own excess. One
        // of exactly the capacity goes through the next branch and counts the bytes it displaces.
        if (c > b) {
            block.replace(0, b, data.right(b));
            length = b;
            offset = 0;
            overflow += c - b;
            return;
        }
        // The offset and length must be changed before the copy, which derives its write position
        // from them. With capacity 10, offset 0 and 6 bytes held, 6 more give a drop of 2, length
        // 4 and offset 2, so writing starts at index 6.
        if (length + c > b) {
            const qsizetype drop = length + c - b;
            length = b - c;
            offset = (offset + drop) % b;
            overflow += drop;
        }
        for (qsizetype i = 0; i < c; ++i)
            block[(offset + length + i) % b] = data[i];
        length += c;
    }
    QByteArray data() const
    {
        QByteArray out;
        for (qsizetype i = 0; i < length; ++i)
            out.append(block[(offset + i) % block.size()]);
        return out;
    }
    QByteArray read(qsizetype n)
    {
        n = std::min(n, length);
        // Returns before the offset is touched, which also covers negative requests and an empty
        // ring.
        if (n < 1)
            return {};
        const QByteArray out = data().left(n);
        const qsizetype b = block.size();
        // Both operands are at most the capacity, so subtracting it once is enough. With capacity
        // 10 and offset 6, reading 5 gives 1, and reading 4 reaches the end exactly and gives 0.
        offset = n + offset > b ? n + offset - b : (n + offset) % b;
        length -= n;
        return out;
    }
    void resize(qsizetype capacity)
    {
        // Taken before the block is replaced, since data() reads the old block and its size.
        const QByteArray held = data();
        block = QByteArray(std::max<qsizetype>(capacity, 1), '\0');
        length = std::min(held.size(), block.size());
        // Replaces as many bytes as it inserts, so the block keeps its new size. The overflow is
        // left alone, as when the buffer is resized.
        block.replace(0, length, held.right(length));
        offset = 0;
    }

    // Its size is the capacity, and the offsets wrap at it.
    QByteArray block;
    // Index of the oldest byte held, below the size of the block.
    qsizetype offset = 0;
    qsizetype length = 0;
    qint64 overflow = 0;
};

void expectSame(const CircularStringBuffer &buffer, const FixedRing &model, int step)
{
    ASSERT_EQ(buffer.Size(), model.block.size()) << "step " << step;
    ASSERT_EQ(buffer.DataLength(), model.length) << "step " << step;
    ASSERT_EQ(buffer.DataOffset(), model.offset) << "step " << step;
    // The model keeps no write offset; it follows from the other two. With capacity 10, offset 2
    // and length 10 it is 12 % 10 = 2.
    ASSERT_EQ(buffer.WriteOffset(), (model.offset + model.length) % model.block.size())
        << "step " << step;
    ASSERT_EQ(buffer.Overflow(), model.overflow) << "step " << step;
    ASSERT_EQ(buffer.Data(), model.data()) << "step " << step;
}

} // namespace

// Appends, reads, clears and resizes in a long random mix: counters, offsets and bytes are those
// of a ring over a block of the whole capacity, while the buffer's block is still growing too.
TEST(CircularStringBuffer, GrowingBlockBehavesAsTheWholeCapacity)
{
    for (const qsizetype capacity :
         {qsizetype(1), qsizetype(7), qsizetype(5000), qsizetype(10000), qsizetype(70000)}) {
        SCOPED_TRACE(capacity);
        CircularStringBuffer buffer(capacity);
        FixedRing model(capacity);
        // A fixed seed per capacity, so a failing step comes back at the same place in the next
        // run.
        quint32 seed = quint32(capacity);
        // Gives a number from 0 to range - 1. The lowest 8 bits are dropped because the low bits
        // of such a generator repeat after short periods.
        const auto next = [&seed](quint32 range) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % range;
        };
        int letter = 0;
        for (int step = 0; step < 3000; ++step) {
            const quint32 op = next(100);
            if (op < 70) {
                // Operations below 5 draw blocks of up to 89999 bytes, which can exceed even the
                // largest capacity here; the others stay below 3000. The letters go on from block
                // to block, so a shifted byte is noticed.
                const QByteArray block = digits(letter, int(next(op < 5 ? 90000 : 3000)));
                letter += block.size();
                buffer.Append(block);
                model.append(block);
            } else if (op < 88) {
                // Can be 0 or more than is held, so both limits of a read are met.
                const qsizetype n = next(4000);
                ASSERT_EQ(buffer.Read(n), model.read(n)) << "step " << step;
            } else if (op < 91) {
                // An empty buffer's ReadAll changes nothing.
                const bool held = model.length > 0;
                ASSERT_EQ(buffer.ReadAll(), model.read(model.length));
                if (held)
                    model.offset = model.overflow = 0;
            } else if (op < 93) {
                buffer.Initialize();
                model.offset = model.length = 0;
                model.overflow = 0;
            } else if (op < 95) {
                // About one resize in three goes back to the starting capacity; the others pick 1
                // to 20000, which may shrink or grow the ring.
                const qsizetype size = qsizetype(next(3)) == 0 ? capacity : next(20000) + 1;
                ASSERT_TRUE(buffer.SetSize(size));
                model.resize(size);
            } else {
                buffer.SetOverflow(qint64(next(50)));
                // Takes the value back from the buffer, so both go on from the same count.
                model.overflow = buffer.Overflow();
            }
            expectSame(buffer, model, step);
        }
    }
}

// Memory follows what is held: a capacity of gigabytes costs nothing until data come, and a
// buffer at its capacity allocates nothing more however much passes through it.
TEST(CircularStringBuffer, MemoryFollowsWhatIsHeldNotTheCapacity)
{
    constexpr qint64 slack = 20 << 20;
    const qint64 before = ProcessMemory::allocatedBytes();
    CircularStringBuffer made(2147483647);
    made.Append(digits(0, 5000));
    CircularStringBuffer resized(10000);
    resized.Append(digits(3, 5000));
    EXPECT_TRUE(resized.SetSize(2147483647));
    // The size asked for is the one the buffer already has; this must succeed and cost nothing
    // either.
    EXPECT_TRUE(resized.SetSize(std::numeric_limits<int>::max()));
    EXPECT_LT(ProcessMemory::allocatedBytes() - before, slack);
    EXPECT_EQ(made.Size(), 2147483647);
    EXPECT_EQ(resized.Size(), 2147483647);
    EXPECT_EQ(resized.Data(), digits(3, 5000));

    // Data in, memory in: 32 MB held cost at most twice that.
    const QByteArray chunk = digits(0, 1 << 20);
    for (int i = 0; i < 32; ++i)
        resized.Append(chunk);
    EXPECT_EQ(resized.DataLength(), 5000 + 32 * chunk.size());
    // The bound is 2 * 32 MiB plus 20 MiB of slack, 84 MiB in all, which leaves room for a block
    // that grows ahead of its data.
    EXPECT_LT(ProcessMemory::allocatedBytes() - before, 2 * 32 * chunk.size() + slack);

    // Full: the block stays as it is while data pass through.
    CircularStringBuffer full(1 << 20);
    // Exactly the capacity, so the block has reached its final size before the memory is measured.
    full.Append(chunk);
    const qint64 atCapacity = ProcessMemory::allocatedBytes();
    for (int i = 0; i < 64; ++i)
        full.Append(chunk.left(100000));
    // 6.4 million bytes have passed through by now, and the increase must stay below a single
    // further block of 1 MiB.
    EXPECT_LT(ProcessMemory::allocatedBytes() - atCapacity, 1 << 20);
}

namespace {

// Numbered cells of seven digits and a character of several bytes in most encodings.
QString numberedCells(const QString &character, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')) + character;
    return text;
}

} // namespace

// Told the encoding, the buffer pushes out whole characters only: decoded from its front, what
// it holds is always the end of the text received, with nothing broken at its start, however the
// bytes came in and whether a shrink cut it.
TEST(CircularStringBuffer, PushesOutWholeCharactersOfItsEncoding)
{
    const struct
    {
        const char *codec;
        const char *character; // UTF-8
    } cases[] = {
        {"UTF-8", "\xc3\xa9"},
        {"UTF-8", "\xe2\x82\xac"},
        {"UTF-8", "\xf0\x9f\x98\x80"},
        {"UTF-16BE", "\xf0\x9f\x98\x80"},
        {"UTF-16LE", "\xf0\x9f\x98\x80"},
        {"UTF-32LE", "\xc3\xa9"},
        {"Shift_JIS", "\xe3\x81\x82"},
        {"GBK", "\xe4\xb8\xad"},
        {"GB18030", "\xf0\x9f\x98\x80"},
        {"Big5", "\xe4\xb8\xad"},
        {"EUC-KR", "\xea\xb0\x80"},
        {"EUC-JP", "\xe3\x81\x82"},
        {"ISO-8859-1", "\xc3\xa9"},
    };
    for (const auto &c : cases) {
        QTextCodec *codec = QTextCodec::codecForName(c.codec);
        ASSERT_NE(codec, nullptr) << c.codec;
        const QString text = numberedCells(QString::fromUtf8(c.character), 300);
        // IgnoreHeader keeps a byte order mark out of the output, so the bytes are those of the
        // cells alone.
        QTextCodec::ConverterState noMark(QTextCodec::IgnoreHeader);
        const QByteArray bytes = codec->fromUnicode(text.constData(), int(text.size()), &noMark);
        // The pieces run from single bytes, which split characters, to blocks larger than the
        // buffer.
        for (const qsizetype piece : {1, 7, 64, 1000, 5000}) {
            SCOPED_TRACE(std::string(c.codec) + " in pieces of " + std::to_string(piece));
            // An odd capacity is no multiple of the two- and four-byte units, so a cut by bytes
            // alone would fall inside a character.
            CircularStringBuffer buffer(997);
            buffer.SetCharacterStarts(CharacterStarts(codec));
            for (qsizetype at = 0; at < bytes.size(); at += piece) {
                buffer.Append(bytes.mid(at, piece));
                // Checking decodes everything received so far, so with single bytes it is done at
                // every 61st position.
                if (piece == 1 && at % 61 != 0)
                    continue;
                // A new decoder has no state from earlier bytes, so half a character at the front
                // would decode differently and the comparison with the received text would fail.
                const QString held = ReceiveDecoder(codec).decode(buffer.Data());
                const QString received =
                    ReceiveDecoder(codec).decode(bytes.first(qMin(at + piece, bytes.size())));
                ASSERT_TRUE(received.endsWith(held)) << at;
                // No more pushed out than the start of the next character needs.
                ASSERT_GE(buffer.DataLength(), qMin<qsizetype>(at + piece, 997) - 3) << at;
            }
            // Every byte pushed out counts, that of a character's end too.
            if (piece < 997) {
                // Pieces larger than the buffer are left out, because they count just their own
                // excess and not the bytes they replace.
                EXPECT_EQ(buffer.Overflow(), bytes.size() - buffer.DataLength());
            }
            // Shrinking has to find the start of a character as well, so up to three bytes fewer
            // than 301 may be left.
            ASSERT_TRUE(buffer.SetSize(301));
            const QString held = ReceiveDecoder(codec).decode(buffer.Data());
            EXPECT_TRUE(text.endsWith(held));
            EXPECT_GE(buffer.DataLength(), 301 - 3);
        }
    }
}
