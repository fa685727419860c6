/*
 * Checks the table of encodings and the decoding of received bytes for the plain view. The first
 * two tests question an EncodingsStore alone, for its order, its fallback and the codecs behind
 * its names. The last goes through a whole window, where PlainTextEncoding names the encoding and
 * the text area shows the result.
 */
#include "RxMoreWindow.h"

#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "stores/EncodingsStore.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/winTerm.h"

#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

TEST(EncodingsStore, TableOrderAndLookups)
{
    const EncodingsStore store;
    const QStringList names = store.Names();
    ASSERT_EQ(names.size(), 96);
    EXPECT_EQ(names.mid(0, 5),
              QStringList({"SystemDefault", "MacRoman", "WindowsANSI", "UTF8", "ASCII"}));
    EXPECT_EQ(names.last(), "WindowsVietnamese");
    EXPECT_EQ(store.GetIndexFromName("UTF8"), 3);
    // An unknown name gives the same index as the first entry, so the index alone cannot tell the
    // two apart; isAvailable can.
    EXPECT_EQ(store.GetIndexFromName("NoSuchName"), 0);
    // Names outside the table, and names this machine has no codec for, read as the first.
    const QTextCodec *first = store.GetEncodingFromName("SystemDefault");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(store.GetEncodingFromName("NoSuchName"), first);
    EXPECT_FALSE(store.isAvailable("NoSuchName"));
    for (const QString &name : names)
        EXPECT_NE(store.GetEncodingFromName(name), nullptr) << name.toStdString();
}

TEST(EncodingsStore, CommonEncodingsDecodeTheirBytes)
{
    const EncodingsStore store;
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString text;
    };
    // Each case uses a byte whose meaning depends on the encoding. The euro sign is 0x80 in one
    // table and 0xA4 in another, and the same Cyrillic letter is 0xC1 or 0xE0. The UTF16LE bytes
    // need an explicit length because the second one is zero.
    const Case cases[] = {
        {"UTF8", "\xc3\xa9t\xc3\xa9", QString::fromUtf8("\xc3\xa9t\xc3\xa9")},
        {"ISOLatin1", "\xe9t\xe9", QString::fromUtf8("\xc3\xa9t\xc3\xa9")},
        {"WindowsLatin1", "\x80", QString(QChar(0x20AC))},
        {"ISOLatin9", "\xa4", QString(QChar(0x20AC))},
        {"DOSLatinUS", "\xb0", QString(QChar(0x2591))},
        {"KOI8_R", "\xc1", QString(QChar(0x0430))},
        {"WindowsCyrillic", "\xe0", QString(QChar(0x0430))},
        {"UTF16LE", QByteArray("A\0", 2), "A"},
        {"ShiftJIS", "\x82\xa0", QString(QChar(0x3042))},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(store.isAvailable(c.name)) << c.name;
        EXPECT_EQ(store.GetEncodingFromName(c.name)->toUnicode(c.bytes), c.text) << c.name;
    }
}

TEST(EncodingsStore, PlainViewReadsInTheWindowsEncoding)
{
    // The text reaches the view by two routes, directly or through a redraw, and both must decode
    // alike.
    for (const bool direct : {false, true}) {
        RxMoreWindow t;
        winTerm *w = t.window();
        w->core().settings().receive.DirectRXtoTextDisplay = direct;
        // The bytes tested here, 0xE9, 0xC3 and 0xA9, all have their high bit set.
        w->core().settings().rules.RemoveHighBit = false;
        w->core().settings().receive.PlainTextEncoding = QStringLiteral("ISOLatin1");
        t.receive("caf\xe9");
        EXPECT_EQ(w->dataViews().txtData()->toPlainText(), QString::fromUtf8("caf\xc3\xa9"))
            << direct;
        w->core().settings().receive.PlainTextEncoding = QStringLiteral("UTF8");
        // The old text has to go first, since the check below compares the whole contents of the
        // view.
        w->dataViews().DoClear();
        // A character split over two blocks is shown whole.
        t.receive("\xc3");
        t.receive("\xa9!");
        EXPECT_EQ(w->dataViews().txtData()->toPlainText(), QString::fromUtf8("\xc3\xa9!"))
            << direct;
    }
}

} // namespace
