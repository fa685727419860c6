#include "ReceiveWindowHarness.h"

#include "core/TerminalCore.h"
#include "terminal/window/winTerm.h"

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
