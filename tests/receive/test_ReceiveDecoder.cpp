/*
 * Decodes bytes that arrive in pieces and checks that the text does not depend on where the pieces
 * were cut. A decoder keeps the bytes of an unfinished character until the next call, so one
 * object must serve one stream in order, and reset forgets what it holds. The same cuts are tried
 * with valid UTF-8, broken UTF-8 and a two-byte encoding, and with both forms of decode, the one
 * that returns a string and the one that fills the caller's.
 */
#include "receive/ReceiveDecoder.h"

#include <QTextCodec>

#include <gtest/gtest.h>

TEST(ReceiveDecoder, CharacterSplitBetweenReadsIsShownWhole)
{
    // Characters of two, three and four bytes; the last becomes two UTF-16 units in the string.
    const QByteArray data = QString::fromUtf8("a\u00e9b\u20acc\U0001F600d").toUtf8();
    ReceiveDecoder whole;
    const QString expected = whole.decode(data);
    EXPECT_EQ(expected, QString::fromUtf8("a\u00e9b\u20acc\U0001F600d"));

    ReceiveDecoder drip;
    QString got;
    for (const char c : data)
        got += drip.decode(QByteArrayView(&c, 1));
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(drip.needsMoreData());
}

TEST(ReceiveDecoder, IntoAKeptBufferAcrossSplitCharacters)
{
    // The lone 0xFF is invalid in UTF-8 and becomes one U+FFFD on both sides.
    const QString expected = QString::fromUtf8("a\u00e9b\u20acc\U0001F600d\xff\u00e9");
    const QByteArray data = QByteArray("a\xc3\xa9"
                                       "b\xe2\x82\xac"
                                       "c\xf0\x9f\x98\x80"
                                       "d\xff\xc3\xa9");
    for (const qsizetype cut : {1, 2, 3, 5, 7}) {
        ReceiveDecoder decoder;
        // Filled with 300 letters beforehand, so that any old content left behind by a call would
        // show up in the result.
        QString out(300, u'z');
        QString got;
        for (qsizetype at = 0; at < data.size(); at += cut) {
            // The 16 bytes do not divide evenly by 3, 5 or 7, so the last piece is cut to what
            // remains. A piece that ends no character must leave the buffer empty.
            decoder.decode(QByteArrayView(data).sliced(at, qMin(cut, data.size() - at)), out);
            got += out;
        }
        EXPECT_EQ(got, expected) << "pieces of " << cut;
        EXPECT_FALSE(decoder.needsMoreData());
    }
}

TEST(ReceiveDecoder, HoldsAnUnfinishedCharacterUntilReset)
{
    ReceiveDecoder decoder;
    EXPECT_EQ(decoder.decode("x\xe2\x82"), "x");
    EXPECT_TRUE(decoder.needsMoreData());
    // The two held bytes are dropped without a replacement character, so the y that follows comes
    // out alone.
    decoder.reset();
    EXPECT_FALSE(decoder.needsMoreData());
    EXPECT_EQ(decoder.decode("y"), "y");
}

TEST(ReceiveDecoder, NamedEncodings)
{
    ReceiveDecoder latin1(QTextCodec::codecForName("ISO-8859-1"));
    EXPECT_EQ(latin1.decode("\xe9"), QString(QChar(0xe9)));

    // Qt owns the codec, so it is not deleted here.
    QTextCodec *sjis = QTextCodec::codecForName("Shift_JIS");
    ASSERT_NE(sjis, nullptr);
    ReceiveDecoder japanese(sjis);
    const QByteArray kana = sjis->fromUnicode(QString::fromUtf8("\u3042\u3044"));
    ASSERT_EQ(kana.size(), 4);
    // Each character takes two bytes. Cut as 1, 2 and 1, the middle piece both ends the first
    // character and begins the second.
    QString got = japanese.decode(kana.left(1));
    got += japanese.decode(kana.mid(1, 2));
    got += japanese.decode(kana.mid(3));
    EXPECT_EQ(got, QString::fromUtf8("\u3042\u3044"));
}

// Where the reads were cut never changes the text: a byte that breaks an unfinished character
// is decoded itself, and every broken sequence is one replacement character.
TEST(ReceiveDecoder, BrokenSequencesDecodeAlikeWhereverTheReadsAreCut)
{
    struct Case
    {
        QByteArray bytes;
        // What is shown when all the bytes are in. An unfinished end adds nothing, so "a" followed
        // by C3 gives just "a".
        QString whole;
    };
    const QString r(QChar(0xFFFD));
    const Case cases[] = {
        {"AB\xF0OK\r\n", "AB" + r + "OK\r\n"},
        {"\xE2\x82x", r + "x"},
        {"\xF0\x9F\x98", ""}, // unfinished: held back, nothing shown yet
        {"\xF0\x9F\x98\x80", QString::fromUtf8("\U0001F600")},
        {"\xC0\x80", r + r},                 // overlong
        {"\xED\xA0\x80", r + r + r},         // a surrogate's bytes
        {"\xF4\x90\x80\x80", r + r + r + r}, // beyond U+10FFFF
        {"\x80\xBF", r + r},                 // continuation bytes alone
        {"\xE2\xF0\x9F\x98\x80", r + QString::fromUtf8("\U0001F600")},
        {"\xFF\xFEz", r + r + "z"},
        {"a\xC3", "a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toHex(' ').toStdString());
        EXPECT_EQ(ReceiveDecoder().decode(c.bytes), c.whole);
        // Both ends are included, so an empty first piece and an empty second piece are tried too.
        // Three bytes give four cuts.
        for (qsizetype cut = 0; cut <= c.bytes.size(); ++cut) {
            ReceiveDecoder split;
            QString got = split.decode(c.bytes.first(cut));
            got += split.decode(c.bytes.sliced(cut));
            EXPECT_EQ(got, c.whole) << "cut at " << cut;
        }
        ReceiveDecoder drip;
        QString dripped;
        for (const char byte : c.bytes)
            dripped += drip.decode(QByteArrayView(&byte, 1));
        EXPECT_EQ(dripped, c.whole);
    }
}
