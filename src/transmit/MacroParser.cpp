/*
 * Cuts macro text into a repeat count and a list of typed parts. parse() first removes the repeat
 * tag from its own copy of the text, then splitAtTags() unescapes brackets, finds the remaining
 * tags and classifies them. That order matters: classifyTag() has no repeat kind, so a repeat tag
 * left in the text becomes a text part. Text parts keep their other backslash escapes.
 */
#include "MacroParser.h"

#include "TxText.h"

#include <limits>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Length of "<repeat", blanks, digits and ">" starting at pos, or 0 when the tag is not there.
qsizetype repeatTagLength(const QByteArray &text, qsizetype pos)
{
    static const QByteArray word("<repeat");
    if (!TxText::startsWithIgnoreAsciiCase(QByteArrayView(text).sliced(pos), word))
        return 0;
    qsizetype i = pos + word.size();
    while (i < text.size() && isBlank(text[i]))
        ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    // The length includes the ">". Digits are optional, so "<repeat>" is accepted too.
    return (i < text.size() && text[i] == '>') ? i + 1 - pos : 0;
}

int readRepeatCount(QByteArrayView tag)
{
    qint64 count = 0;
    for (char c : tag) {
        // Stops growing at the largest int instead of overflowing; without any digit the count
        // stays 0.
        if (c >= '0' && c <= '9')
            count = qMin<qint64>(count * 10 + (c - '0'), std::numeric_limits<int>::max());
    }
    return int(count);
}

// The macro text with "\<" and "\>" taken out of the tag search: the brackets stay as bytes and
// a parallel flag marks them as escaped, so no stand-in bytes can collide with the text.
struct MaskedText
{
    QByteArray bytes;
    QList<bool> escaped;
};

MaskedText unescapeBrackets(const QByteArray &text)
{
    MaskedText out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool esc =
            text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '<' || text[i + 1] == '>');
        // Skips the backslash, so just the bracket is stored, with its flag set. Both lists grow
        // together and share one index.
        if (esc)
            ++i;
        out.bytes.append(text[i]);
        out.escaped.append(esc);
    }
    return out;
}

bool isTagChar(const MaskedText &t, qsizetype i, char c)
{
    return t.bytes[i] == c && !t.escaped[i];
}

// The next tag at or after from: [start, end) of the shortest "<...>" within one line.
bool findTag(const MaskedText &t, qsizetype from, qsizetype &start, qsizetype &end)
{
    for (qsizetype s = from; s < t.bytes.size(); ++s) {
        if (!isTagChar(t, s, '<'))
            continue;
        qsizetype i = s + 1;
        while (i < t.bytes.size() && !isTagChar(t, i, '>') && t.bytes[i] != '\r' &&
               t.bytes[i] != '\n')
            ++i;
        // Neither an unescaped ">" nor a line break follows, so a later "<" could not be closed
        // either.
        if (i >= t.bytes.size())
            return false;
        if (t.bytes[i] == '>') {
            start = s;
            end = i + 1;
            return true;
        }
        s = i; // every "<" before this line break fails the same way
    }
    return false;
}

MacroPart classifyTag(const QByteArray &tag)
{
    struct Kind
    {
        const char *word;
        MacroPart::Types type;
    };
    // Words are matched as prefixes, ignoring ASCII letter case, so "<delay0.5>" needs no blank
    // before its argument.
    static const Kind kinds[] = {{"<delay", MacroPart::Types::Delay},
                                 {"<rts", MacroPart::Types::RTS},
                                 {"<dtr", MacroPart::Types::DTR},
                                 {"<break", MacroPart::Types::Break}};
    for (const Kind &kind : kinds) {
        const QByteArrayView word(kind.word);
        if (!TxText::startsWithIgnoreAsciiCase(tag, word))
            continue;
        // Drops the word and the closing ">": "<delay 0.5>" has 11 bytes and the word 6, so 4
        // remain, " 0.5", which becomes "0.5" once blanks are removed.
        QByteArray value = tag.mid(word.size(), tag.size() - word.size() - 1);
        value.replace(' ', QByteArray()).replace('\t', QByteArray());
        return MacroPart(kind.type, value);
    }
    // An unknown tag is kept as text, brackets included.
    return MacroPart(MacroPart::Types::Text, tag);
}

} // namespace

ParsedMacro MacroParser::parse(const QByteArray &macroText)
{
    ParsedMacro result;
    QByteArray text = macroText;
    const int repeat = takeRepeatTag(text);
    result.repeatCount = repeat < 0 ? 1 : repeat;
    result.parts = splitAtTags(text);
    return result;
}

int MacroParser::takeRepeatTag(QByteArray &text)
{
    // A "<repeat" that does not form a complete tag is passed over and the search goes on one byte
    // later.
    for (qsizetype pos = TxText::indexOfIgnoreAsciiCase(text, "<repeat"); pos >= 0;
         pos = TxText::indexOfIgnoreAsciiCase(text, "<repeat", pos + 1)) {
        const qsizetype length = repeatTagLength(text, pos);
        if (length == 0)
            continue;
        const int count = readRepeatCount(QByteArrayView(text).sliced(pos, length));
        text.remove(pos, length);
        return count;
    }
    return -1;
}

QList<MacroPart> MacroParser::splitAtTags(const QByteArray &text)
{
    const MaskedText masked = unescapeBrackets(text);
    QList<MacroPart> parts;
    qsizetype pos = 0;
    qsizetype start = 0;
    qsizetype end = 0;
    while (findTag(masked, pos, start, end)) {
        // Added even when empty, so a non-empty result starts with a text part: "<rts on>" gives
        // an empty text and then the RTS part. MacroProgram::wrap() can therefore join the start
        // of a postfix to the data.
        parts.append(MacroPart(MacroPart::Types::Text, masked.bytes.mid(pos, start - pos)));
        parts.append(classifyTag(masked.bytes.mid(start, end - start)));
        pos = end;
    }
    if (pos < masked.bytes.size())
        parts.append(MacroPart(MacroPart::Types::Text, masked.bytes.mid(pos)));
    return parts;
}
