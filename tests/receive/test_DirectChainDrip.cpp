// The direct display takes received text block by block; fed one byte at a time it must show
// what the whole text shows at once.
#include "core/TerminalSettings.h"
#include "receive/AnsiStyler.h"
#include "receive/EscapeHoldBack.h"
#include "receive/ReceiveDecoder.h"
#include "receive/SpecialCharacterRules.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Entry i is the colour (255 - i, i, 3 * i % 256). The green part alone differs for each index, so
// a lookup of the wrong index gives a different colour. Index 208, used by the 38;5;208 sequence
// below, is (47, 208, 112).
QList<QColor> makePalette()
{
    QList<QColor> palette;
    for (int i = 0; i < 256; ++i)
        palette.append(QColor::fromRgb(qRgb(255 - i, i, 3 * i % 256)));
    return palette;
}

const QList<QColor> palette = makePalette();

// One receive path with its own state: a block goes through the hold-back, the rules, the decoder
// and then the styler. The stages keep unfinished input and styling between blocks, so one chain
// must see one text in order, and two texts to be compared need two chains.
struct DirectChain
{
    SpecialCharacterRules rules = TerminalSettings().rules;
    EscapeHoldBack holdBack;
    ReceiveDecoder decoder;
    AnsiStyler styler;

    DirectChain()
    {
        // The escape filter and the colour handling are both on, so colour sequences get as far as
        // the styler.
        rules.FilterASCIIescapeSequences = true;
        rules.HandleANSIFormatting = true;
        rules.EnableBell = true;
        rules.ConvertNonPrint = true;
        styler.palette = palette;
        styler.defaultColor = qRgb(1, 2, 3);
    }

    // The hold-back comes first, so that the rules meet an escape sequence whole even when it
    // arrives in several blocks. Bytes it still holds are missing from the result until a later
    // block completes them or the caller flushes.
    QList<AnsiStyleRun> feed(const QByteArray &block)
    {
        const QByteArray text = rules.SpecialCharacterHandling(holdBack.take(block), false);
        return styler.StyleTextData(decoder.decode(text), true);
    }
};

// Neighbouring runs of one style are one piece of styled text.
QList<AnsiStyleRun> merged(const QList<AnsiStyleRun> &runs)
{
    // Only the last run put out is compared, so the order stays and equal styles with another
    // style between them remain apart. The runs "a", "b" of one style become "ab".
    QList<AnsiStyleRun> out;
    for (const AnsiStyleRun &run : runs) {
        if (!out.isEmpty() && out.back().style == run.style)
            out.back().text += run.text;
        else
            out.append(run);
    }
    return out;
}

} // namespace

TEST(DirectChainDrip, OneByteAtATimeShowsWhatTheWholeTextShows)
{
    // The text has characters of two and three bytes and ends in an unfinished ESC [, so the drip
    // cuts inside characters as well as inside sequences.
    const QByteArray text =
        QString::fromUtf8("plain \x1b[1;31mred bold\x1b[0m caf\u00e9 \x1b[38;5;208morange"
                          "\x1b[m\x07 \x1b[2Kcleared \x1b]0;t\x07 \x1b[38;2;1;2;3mrgb "
                          "\u20ac\x1b[8mhidden\x1b[0m\r\nend\x1b[")
            .toUtf8();
    DirectChain whole;
    QList<AnsiStyleRun> expected = whole.feed(text);
    // The ESC [ at the end is still held here. The flushed bytes go straight to the decoder and
    // the styler, past the rules.
    expected += whole.styler.StyleTextData(whole.decoder.decode(whole.holdBack.flush()), true);

    DirectChain drip;
    QList<AnsiStyleRun> got;
    for (const char c : text)
        got += drip.feed(QByteArray(1, c));
    got += drip.styler.StyleTextData(drip.decoder.decode(drip.holdBack.flush()), true);

    // Block sizes decide where runs are divided, so both sides are merged before they are
    // compared.
    EXPECT_EQ(merged(got), merged(expected));
    EXPECT_EQ(drip.styler.LastStyleRun, whole.styler.LastStyleRun);
}

TEST(DirectChainDrip, HoldBackOnlyKeepsUnfinishedSequences)
{
    // In each row passed and held together give the block again: nothing is lost or doubled. With
    // two unfinished sequences in a row, holding begins at the first ESC.
    const struct
    {
        QByteArray block;
        QByteArray passed;
        QByteArray held;
    } cases[] = {
        {"abc", "abc", ""},
        {"abc\x1b", "abc", "\x1b"},
        {"abc\x1b[1;3", "abc", "\x1b[1;3"},
        {"abc\x1b[1m", "abc\x1b[1m", ""},
        {"a\x1b[1\x1b[3", "a", "\x1b[1\x1b[3"},
        {"a\x1b"
         "7",
         "a\x1b"
         "7",
         ""},
        {"a\x1b(", "a\x1b(", ""},
    };
    for (const auto &c : cases) {
        // A new object for each row, so that bytes held from one row cannot reach the next.
        EscapeHoldBack holdBack;
        EXPECT_EQ(holdBack.take(c.block), c.passed) << c.block.toHex().constData();
        EXPECT_EQ(holdBack.held(), c.held) << c.block.toHex().constData();
    }
}

TEST(DirectChainDrip, LongUnfinishedTailIsLetThrough)
{
    EscapeHoldBack holdBack;
    // Two bytes of introducer plus maxHeld digits are two more than the limit, so the tail comes
    // out whole and nothing stays held. The object goes on working afterwards: the next short tail
    // is held again.
    const QByteArray tail = "\x1b[" + QByteArray(EscapeHoldBack::maxHeld, '1');
    EXPECT_EQ(holdBack.take(tail), tail);
    EXPECT_TRUE(holdBack.held().isEmpty());
    EXPECT_EQ(holdBack.take("\x1b[3"), "");
    EXPECT_EQ(holdBack.flush(), "\x1b[3");
    EXPECT_TRUE(holdBack.held().isEmpty());
}

TEST(DirectChainDrip, GarbageThroughEveryRuleNeverCrashes)
{
    // Bytes the rules react to, in random order and length, with every switch on.
    const QByteArray alphabet("\x1b[];m0123456789Dd\r\n\t \b\x7f\x07\x03\x04\x0c\x80\xc3\xa9Hj",
                              30);
    // One chain serves all rounds, so a sequence or character left unfinished by one block runs
    // into the next random block.
    DirectChain chain;
    SpecialCharacterRules &r = chain.rules;
    r.ConvertESCD = r.EnableEOT = r.EnableETX = r.HandleEscEnd = r.HandleEscHome = true;
    r.HandleEscClear = r.EnableFormFeed = r.IgnoreLineFeed = r.CombineCR = true;
    r.EnableBackspace = r.UseRealCR = r.FormatTABtext = r.ReplaceSpacesWithTAB = true;
    r.RemoveHighBit = true;
    quint32 seed = 12345;
    // The seed is fixed, so each run of the test sees the same blocks. Unsigned arithmetic wraps
    // by definition, and the shift drops the low bits, which repeat soonest in such a generator.
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 3000; ++round) {
        QByteArray block;
        const int length = int(next() % 40);
        for (int i = 0; i < length; ++i)
            block.append(alphabet[next() % alphabet.size()]);
        // The rules also get the raw block, with no hold-back before them, under both values of
        // the flag. The results are dropped, as only surviving the call matters here.
        for (const bool capture : {false, true})
            chain.rules.SpecialCharacterHandling(block, capture);
        const QList<AnsiStyleRun> runs = chain.feed(block);
        for (const AnsiStyleRun &run : runs)
            ASSERT_FALSE(run.text.isEmpty());
    }
}
