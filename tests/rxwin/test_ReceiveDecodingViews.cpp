#include "ReceiveWindowHarness.h"

#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "stores/EncodingsStore.h"
#include "terminal/window/winTerm.h"

#include <QTextCodec>

#include <gtest/gtest.h>

// The direct display and the full redraw decode the same bytes into the same text, whatever
// the reads: an invalid byte at the end of one read costs no character of the next.
TEST(ReceiveDecodingViews, DirectDisplayAndFullRedrawShowTheSameText)
{
    const QList<QByteArray> reads[] = {
        {"AB\xF0", "OK\r\n"},
        {"x\xE2\x82", "y\n"},
        {"caf\xC3", "\xA9 ok\n"},
        {"\xF0\x9F", "\x98\x80!\n"},
    };
    for (const QList<QByteArray> &pieces : reads) {
        QString shown[2];
        for (const bool direct : {true, false}) {
            ReceiveWindowHarness h;
            h.window()->core().settings().receive.DirectRXtoTextDisplay = direct;
            for (const QByteArray &piece : pieces)
                ASSERT_TRUE(h.feed(piece));
            shown[direct] = h.shownText();
        }
        EXPECT_EQ(shown[true], shown[false]) << pieces.join("|").toHex(' ').toStdString();
    }
    ReceiveWindowHarness h;
    h.window()->core().settings().receive.DirectRXtoTextDisplay = true;
    ASSERT_TRUE(h.feed("AB\xF0"));
    ASSERT_TRUE(h.feed("OK\r\n"));
    EXPECT_TRUE(
        h.shownText().startsWith(QStringLiteral("AB") + QChar(0xFFFD) + QStringLiteral("OK")))
        << h.shownText().toStdString();
}

// A long line of numbered cells, each ending in a character of several bytes, into a window
// whose receive buffer cuts the line inside such a character: the view begins with the next
// whole cell, in every encoding the window reads, never with half a character.
TEST(ReceiveDecodingViews, TheReceiveBufferCutsBetweenCharacters)
{
    const struct
    {
        const char *encoding;
        const char *character; // UTF-8
    } cases[] = {
        {"UTF8", "\xc3\xa9"},
        {"UTF8", "\xf0\x9f\x98\x80"},
        {"ShiftJIS", "\xe3\x81\x82"},
        {"DOSChineseSimplif", "\xe4\xb8\xad"},
        {"DOSChineseTrad", "\xe4\xb8\xad"},
        {"DOSKorean", "\xea\xb0\x80"},
        {"ISOLatin1", "\xc3\xa9"},
    };
    constexpr int cells = 5000;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + " " + c.character);
        QTextCodec *codec = EncodingsStore().GetEncodingFromName(QString::fromLatin1(c.encoding));
        ASSERT_NE(codec, nullptr);
        const QString character = QString::fromUtf8(c.character);
        QTextCodec::ConverterState noMark(QTextCodec::IgnoreHeader);
        const auto encoded = [&](const QString &text) {
            return codec->fromUnicode(text.constData(), int(text.size()), &noMark);
        };
        const qsizetype digitBytes = encoded(QStringLiteral("0")).size() * 7;
        const qsizetype cellBytes = digitBytes + encoded(character).size();
        QString text;
        for (int i = 0; i < cells; ++i)
            text += QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')) + character;
        const QByteArray bytes = encoded(text);
        ASSERT_EQ(bytes.size(), cells * cellBytes);
        // About 10,000 bytes, from the second byte of a cell's last character on.
        const qsizetype cutCell = (bytes.size() - 10000) / cellBytes;
        const qsizetype limit = bytes.size() - (cutCell * cellBytes + digitBytes + 1);

        ReceiveWindowHarness h;
        winTerm *w = h.window();
        // As the settings text and the options dialog set it: the core hands it to the buffer.
        w->settings().setSettingValue(SettingId::PlainTextEncoding,
                                      QString::fromLatin1(c.encoding));
        w->core().settings().receive.RXBufferSize = int(limit);
        w->core().RXBuffer()->SetSize(limit);
        ASSERT_TRUE(h.feed(bytes));
        const QString expected = text.mid((cutCell + 1) * (7 + character.size()));
        EXPECT_TRUE(h.tickUntil([&] { return h.shownText().endsWith(expected.right(16)); }));
        const QString shown = h.shownText();
        EXPECT_TRUE(shown == expected)
            << shown.left(16).toStdString() << " not " << expected.left(16).toStdString();
    }
}
