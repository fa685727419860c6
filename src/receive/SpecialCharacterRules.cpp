/*
 * Runs received bytes through a chain of switchable rules, each working on what the one before it
 * left. Both SpecialCharacterHandling overloads lead to applyRules, which edits the text in place
 * or puts a rule's result in its stead. Nothing is remembered from one call to the next, so a CR
 * LF pair or an escape sequence split between two blocks is not joined here.
 */
#include "SpecialCharacterRules.h"

#include "TabFormatting.h"

#include <algorithm>
#include <array>

namespace {

constexpr char Nul = 0, Eot = 4, Etx = 3, Bel = 7, Bs = 8, Lf = 10, Ff = 12, Cr = 13, Esc = 27,
               Del = 127;

// Compacts in place: write trails read and skips each hit, so the result never outgrows the
// buffer. The search comes first because data() detaches a shared array, a copy not needed when
// the code is absent.
void removeByte(QByteArray &text, char code)
{
    const qsizetype first = text.indexOf(code);
    if (first < 0)
        return;
    char *const data = text.data();
    char *write = data + first;
    for (const char *read = write + 1, *end = data + text.size(); read != end; ++read) {
        if (*read != code)
            *write++ = *read;
    }
    text.truncate(write - data);
}

// One pass only: a sequence that forms when the parts around a removed one meet is left in.
void removeSequence(QByteArray &text, const char *sequence)
{
    if (text.contains(sequence))
        text.replace(sequence, "");
}

// A CR that stands next to an LF (CR LF or LF CR) overwrites nothing.
bool overwritesNothing(const QByteArray &text)
{
    const qsizetype size = text.size();
    for (qsizetype i = text.indexOf(Cr); i >= 0; i = text.indexOf(Cr, i + 1)) {
        const bool lfAfter = i + 1 < size && text[i + 1] == Lf;
        const bool lfBefore = i > 0 && text[i - 1] == Lf;
        // A CR in last place has no text after it in this block, so it overwrites nothing either.
        if (!lfAfter && !lfBefore && i + 1 < size)
            return false;
    }
    return true;
}

} // namespace

QList<int> SpecialCharacterRules::defaultNonPrintCodes()
{
    QList<int> codes;
    for (int code = 0; code < 32; ++code) {
        // ESC is left out because applyPlaceholders adds it depending on the mode.
        if (code != Lf && code != Cr && code != Esc)
            codes.append(code);
    }
    return codes;
}

EscapeFilter SpecialCharacterRules::escapeFilter() const
{
    EscapeFilter filter;
    filter.ConvertESCD = ConvertESCD;
    filter.HandleEscHome = HandleEscHome;
    filter.HandleEscEnd = HandleEscEnd;
    filter.HandleEscClear = HandleEscClear;
    return filter;
}

QByteArray SpecialCharacterRules::SpecialCharacterHandling(const QByteArray &input,
                                                           bool capture) const
{
    QByteArray text = input;
    if (!text.isEmpty())
        applyRules(text, capture);
    return text;
}

void SpecialCharacterRules::SpecialCharacterHandling(const QByteArray &input, bool capture,
                                                     QByteArray &out) const
{
    if (input.isEmpty()) {
        out.resize(0);
        return;
    }
    // input and out may be the same object; emptying out first would then destroy the input.
    if (&out != &input) {
        out.resize(0);
        out.append(QByteArrayView(input));
    }
    applyRules(out, capture);
}

// The order is part of the result: moving a rule changes what the later ones find.
void SpecialCharacterRules::applyRules(QByteArray &text, bool capture) const
{
    if (capture && EnableFormFeed)
        removeByte(text, Ff);
    if (capture && HandleEscClear)
        removeSequence(text, "\x1b[2J");
    if (FilterASCIIescapeSequences)
        escapeFilter().DeleteANSIescapesInPlace(text, HandleANSIFormatting && !capture);
    if (EnableBell)
        removeByte(text, Bel);
    if (EnableEOT)
        removeByte(text, Eot);
    if (HandleEscEnd)
        removeSequence(text, "\x1b[;F");
    if (EnableETX)
        removeByte(text, Etx);
    if (HandleEscHome)
        removeSequence(text, "\x1b[;H");
    // Turns CR LF into a bare CR, which UseRealCR then treats as an overwrite: with both on,
    // "AB\r\nCD" ends as "CD".
    if (IgnoreLineFeed)
        removeByte(text, Lf);
    if (CombineCR)
        text = combineCR(text);
    if (EnableBackspace)
        text = applyBackspaces(text);
    if (UseRealCR)
        text = applyRealCR(text);
    // Has to follow applyRealCR: it makes every CR an LF, which would leave no overwriting to
    // apply.
    if (FormatTABtext)
        text = TabFormatting::FormatTABtext(text, FormatTABtextColumnWidth, utf8Columns);
    // Sees the padding from the TAB expansion too, so a long enough pad becomes a TAB again.
    if (ReplaceSpacesWithTAB)
        text = TabFormatting::ReplaceSpaces(text, ReplaceSpacesWithTABthreshold);
    // Comes after the backspace rule, since BS is among the default codes and would already be a
    // placeholder. Without conversion only NUL is dropped.
    if (ConvertNonPrint)
        applyPlaceholders(text, capture);
    else
        removeByte(text, Nul);
    // Last, because the TAB columns need the high bits to recognise UTF-8 continuation bytes.
    if (RemoveHighBit)
        text = RemoveMSB(text);
}

QByteArray SpecialCharacterRules::combineCR(const QByteArray &text)
{
    if (!text.contains("\r\r"))
        return text;
    QByteArray out(text.size(), Qt::Uninitialized);
    char *write = out.data();
    char previous = 0;
    for (const char c : text) {
        if (c != Cr || previous != Cr)
            *write++ = c;
        previous = c;
    }
    out.truncate(write - out.constData());
    return out;
}

QByteArray SpecialCharacterRules::applyBackspaces(const QByteArray &text)
{
    if (!text.contains(Bs) && !text.contains(Del))
        return text;
    QByteArray out(text.size(), Qt::Uninitialized);
    char *const begin = out.data();
    char *write = begin;
    for (const char c : text) {
        // Erasing steps write back one byte, so "ab\bc" gives "ac". At the start of the output
        // there is nothing to erase and the code is just dropped.
        if (c != Bs && c != Del)
            *write++ = c;
        else if (write != begin)
            --write;
    }
    out.truncate(write - begin);
    return out;
}

QByteArray SpecialCharacterRules::applyRealCR(const QByteArray &text)
{
    if (!text.contains(Cr))
        return text;
    // Here dropping the CRs gives the same text as the split and merge below, without building the
    // pieces.
    if (overwritesNothing(text)) {
        QByteArray out = text;
        out.removeIf([](char c) { return c == Cr; });
        return out;
    }
    // Merges from the back, so each next already holds the outcome of the later CRs: "abcd\rXY\rZ"
    // first makes "ZY", then "ZYcd". The merged piece is cleared, and join adds no separator, so
    // no CR is left.
    QList<QByteArray> pieces = text.split(Cr);
    for (qsizetype n = pieces.size() - 2; n >= 0; --n) {
        QByteArray &piece = pieces[n];
        QByteArray &next = pieces[n + 1];
        if (next.startsWith(Lf) || piece.endsWith(Lf))
            continue;
        const qsizetype length = next.size();
        // A leading LF belongs to the line break and is kept ahead of the overwriting text:
        // "\nabc" followed by "XY" gives "\nXYc".
        if (piece.startsWith(Lf))
            piece = Lf + next + piece.mid(length + 1);
        else
            piece = next + piece.mid(length);
        next.clear();
    }
    return pieces.join();
}

void SpecialCharacterRules::applyPlaceholders(QByteArray &text, bool capture) const
{
    std::array<bool, 256> shown{};
    for (const int code : npChars)
        shown[uchar(code)] = true;
    // ESC stays in the text only for the display with ANSI formatting on, unless npChars lists it.
    if (capture || !HandleANSIFormatting)
        shown[uchar(Esc)] = true;
    const auto hit = [&shown](char c) { return shown[uchar(c)]; };
    const auto first = std::find_if(text.cbegin(), text.cend(), hit);
    if (first == text.cend())
        return;
    if (NonPrintChar.size() == 1) {
        // Taken as an offset before begin() is called, since begin() may detach the array and
        // leave first pointing into the old buffer.
        const qsizetype from = first - text.cbegin();
        std::replace_if(text.begin() + from, text.end(), hit, NonPrintChar.front());
        return;
    }
    // A placeholder of another length shifts the bytes after it, so the text is rebuilt; an empty
    // one removes the codes.
    QByteArray out;
    out.reserve(text.size());
    for (const char c : std::as_const(text)) {
        if (hit(c))
            out.append(NonPrintChar);
        else
            out.append(c);
    }
    text = out;
}

QByteArray SpecialCharacterRules::RemoveMSB(const QByteArray &text)
{
    QByteArray out = text;
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return char(c & 0x7f); });
    return out;
}
