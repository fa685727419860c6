#include "receive/CircularStringBuffer.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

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
    EXPECT_TRUE(buffer.Read(0).isEmpty());
    EXPECT_TRUE(buffer.Read(-4).isEmpty());
    EXPECT_EQ(buffer.Read(3), "mn");
}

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
    buffer.Read(9800);
    buffer.SetOverflow(3);
    const QByteArray held = digits(5, 500); // wraps around the end of the block
    buffer.Append(held);
    ASSERT_NE(buffer.DataOffset(), 0);
    EXPECT_TRUE(buffer.SetSize(100));
    EXPECT_EQ(buffer.Size(), 100);
    EXPECT_EQ(buffer.DataOffset(), 0);
    EXPECT_EQ(buffer.Data(), held.right(100));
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
