#include "terminal/receive/ReceiveDecoder.h"

#include <QTextCodec>

#include <gtest/gtest.h>

TEST(ReceiveDecoder, CharacterSplitBetweenReadsIsShownWhole)
{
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
    const QString expected = QString::fromUtf8("a\u00e9b\u20acc\U0001F600d\xff\u00e9");
    const QByteArray data = QByteArray("a\xc3\xa9"
                                       "b\xe2\x82\xac"
                                       "c\xf0\x9f\x98\x80"
                                       "d\xff\xc3\xa9");
    for (const qsizetype cut : {1, 2, 3, 5, 7}) {
        ReceiveDecoder decoder;
        QString out(300, u'z');
        QString got;
        for (qsizetype at = 0; at < data.size(); at += cut) {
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
    decoder.reset();
    EXPECT_FALSE(decoder.needsMoreData());
    EXPECT_EQ(decoder.decode("y"), "y");
}

TEST(ReceiveDecoder, NamedEncodings)
{
    ReceiveDecoder latin1(QTextCodec::codecForName("ISO-8859-1"));
    EXPECT_EQ(latin1.decode("\xe9"), QString(QChar(0xe9)));

    QTextCodec *sjis = QTextCodec::codecForName("Shift_JIS");
    ASSERT_NE(sjis, nullptr);
    ReceiveDecoder japanese(sjis);
    const QByteArray kana = sjis->fromUnicode(QString::fromUtf8("\u3042\u3044"));
    ASSERT_EQ(kana.size(), 4);
    QString got = japanese.decode(kana.left(1));
    got += japanese.decode(kana.mid(1, 2));
    got += japanese.decode(kana.mid(3));
    EXPECT_EQ(got, QString::fromUtf8("\u3042\u3044"));
}
