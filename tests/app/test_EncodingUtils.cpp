/*
 * Checks EncryptString, which combines the input with a stream of bytes that depends on the key
 * alone. The same call therefore scrambles and restores, and the length stays the same. The tests
 * look at the stream itself, at round trips and at inputs with a common start.
 */
#include "common/EncodingUtils.h"

#include <QCryptographicHash>
#include <QList>
#include <gtest/gtest.h>

using EncodingUtils::EncryptString;

namespace {
const QByteArray key = "Sevenky";

QByteArray md5(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}
} // namespace

TEST(Scrambling, KeyStreamIsChainedDigests)
{
    // Zero bytes let the stream show through unchanged; the 17th byte is the first that needs a
    // second digest.
    const QByteArray zeros(17, '\0');
    const QByteArray stream = EncryptString(zeros, key);
    ASSERT_EQ(stream.size(), 17);
    const QByteArray first = md5(md5(key));
    EXPECT_EQ(stream.left(16), first);
    EXPECT_EQ(stream.at(16), md5(first).at(0));
}

TEST(Scrambling, LengthsAndRoundTrips)
{
    // Lengths 16 and 17 lie on either side of a digest's end. The literal breaks after \xA9
    // because the c of cret would otherwise be read as another hex digit.
    const QList<QByteArray> inputs = {
        QByteArray("x"),
        QByteArray(16, 'a'),
        QByteArray(17, 'b'),
        QByteArray("pa\x00ss\xFF\x80"
                   "word",
                   11),
        QByteArray("s\xC3\xA9"
                   "cret \xE2\x82\xAC"),
        QByteArray(1000, '\x7F'),
    };
    for (const QByteArray &input : inputs) {
        const QByteArray scrambled = EncryptString(input, key);
        EXPECT_EQ(scrambled.size(), input.size());
        EXPECT_NE(scrambled, input);
        EXPECT_EQ(EncryptString(scrambled, key), input);
        EXPECT_NE(EncryptString(scrambled, "Another"), input);
    }
    EXPECT_TRUE(EncryptString(QByteArray(), key).isEmpty());
}

TEST(Scrambling, SharedPrefixGivesSharedPrefix)
{
    const QByteArray a = EncryptString("0123456789abcdefTAIL-ONE", key);
    const QByteArray b = EncryptString("0123456789abcdefother", key);
    EXPECT_EQ(a.left(16), b.left(16));
    EXPECT_NE(a.mid(16, 5), b.mid(16, 5));
}
