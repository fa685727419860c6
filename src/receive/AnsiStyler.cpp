/*
 * Strips colour and style sequences (ESC [ ... m) from text and records which style covers each
 * remaining piece. StyleTextInPlace does the scan, compacting the text in its own buffer, and
 * StyleTextData wraps it for callers that want separate strings. Each sequence goes through
 * applySequence, which splits the parameters, and applyCode, which changes the current style. The
 * style at the end is kept in LastStyleRun, so a later call with carry set continues from it.
 */
#include "AnsiStyler.h"

#include "EscapeScanner.h"

#include <algorithm>
#include <array>

namespace {

// A parameter as the integer conversion reads it: blanks trimmed, an empty part is 0, a number
// is read up to its first non-digit, anything else is 0. Huge values saturate.
qint64 parameterValue(QStringView part)
{
    part = part.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < part.size() && (part[i] == u'-' || part[i] == u'+'))
        negative = part[i++] == u'-';
    qint64 value = 0;
    // The cap applies at each digit, so the multiplication cannot overflow however long the number
    // is.
    for (; i < part.size() && part[i] >= u'0' && part[i] <= u'9'; ++i)
        value = std::min<qint64>(value * 10 + (part[i].unicode() - u'0'), qint64(1) << 40);
    return negative ? -value : value;
}

// Moves the piece [from, from + length) down to out and returns the end of what was written.
// Hidden text keeps its width: one space per character, a surrogate pair being one.
char16_t *movePiece(char16_t *out, const char16_t *from, qsizetype length, bool hidden)
{
    if (!hidden)
        return std::copy(from, from + length, out);
    // Counted before filling, since the output may overlap the piece being read.
    const auto lowSurrogates =
        std::count_if(from, from + length, [](char16_t c) { return QChar::isLowSurrogate(c); });
    return std::fill_n(out, length - lowSurrogates, u' ');
}

} // namespace

// Progress through an extended colour, kept for one sequence only. In "38;5;196", 38 sets
// extendedPending, 5 turns that into paletteMode, and 196 is then taken as a palette index instead
// of a code.
struct AnsiStyler::SequenceState
{
    bool extendedPending = false;
    bool paletteMode = false;
    bool rgbMode = false;
    std::array<int, 3> rgb{};
    int rgbCount = 0;
};

QRgb AnsiStyler::defaultTextColor(QRgb textFontColor, QRgb systemTextColor)
{
    // Opaque black is treated as no colour chosen, so the system's text colour replaces it.
    return textFontColor == qRgb(0, 0, 0) ? systemTextColor : textFontColor;
}

void AnsiStyler::reset(AnsiStyle &style) const
{
    style = AnsiStyle{defaultColor};
}

void AnsiStyler::takePalette(qint64 index, AnsiStyle &style) const
{
    // An index outside the palette leaves the colour as it was.
    if (index >= 0 && index < qint64(palette.size()))
        style.color = palette[qsizetype(index)].rgb();
}

QList<AnsiStyleRun> AnsiStyler::StyleTextData(QStringView text, bool carry)
{
    QString shown = text.toString();
    QList<AnsiStyleSpan> spans;
    // Spans index the compacted text, so they are cut from shown only after this call.
    StyleTextInPlace(shown, carry, spans);
    QList<AnsiStyleRun> runs;
    runs.reserve(spans.size());
    for (const AnsiStyleSpan &span : std::as_const(spans))
        runs.append({shown.sliced(span.start, span.length), span.style});
    return runs;
}

void AnsiStyler::StyleTextInPlace(QString &text, bool carry, QList<AnsiStyleSpan> &spans)
{
    AnsiStyle style{defaultColor};
    if (carry && LastStyleRun)
        style = *LastStyleRun;
    spans.clear();
    const qsizetype size = text.size();
    // Pieces only ever move towards the start, behind the scan, so the scan reads text that
    // has not been written yet.
    char16_t *const data = reinterpret_cast<char16_t *>(text.data());
    char16_t *out = data;
    // Appends a piece in the current style. With "ab", ESC[1m, "cd", the spans are {0, 2} plain
    // and {2, 2} bold, and the text is cut to 4. Empty pieces get no span.
    const auto put = [&](qsizetype from, qsizetype length) {
        if (length <= 0)
            return;
        char16_t *const start = out;
        out = movePiece(out, data + from, length, style.hidden);
        spans.append({start - data, out - start, style});
    };
    EscapeScanner<char16_t> scanner(data, size);
    const QStringView view(data, size);
    qsizetype rest = 0; // start of the text not yet put in a run
    for (qsizetype pos = view.indexOf(u'\x1b'); pos >= 0; pos = view.indexOf(u'\x1b', pos + 1)) {
        if (pos + 1 >= size || data[pos + 1] != u'[')
            continue;
        const qsizetype end = scanner.csiEnd(pos);
        if (end < 0)
            break; // no letter anywhere after: no later ESC can end a sequence either
        // Sequences ending in another letter stay in the text, because rest does not move past
        // them.
        if (data[end] != u'm')
            continue;
        // The text before the sequence must be written first, while style is still the one it was
        // received under.
        put(rest, pos - rest);
        applySequence(view.sliced(pos + 2, end - pos - 2), style);
        rest = end + 1;
        pos = end;
    }
    put(rest, size - rest);
    text.truncate(out - data);
    LastStyleRun = style;
}

void AnsiStyler::applySequence(QStringView parameters, AnsiStyle &style) const
{
    SequenceState state;
    // Counts parts, not separators, so an empty parameter string is one part with value 0, and
    // ESC[m resets.
    const int count = int(parameters.count(u';')) + 1;
    // Running up to and including size() reads a trailing empty part: "1;" gives 1, then 0, which
    // resets the style again.
    for (qsizetype from = 0; from <= parameters.size();) {
        qsizetype to = parameters.indexOf(u';', from);
        if (to < 0)
            to = parameters.size();
        const qint64 value = parameterValue(parameters.sliced(from, to - from));
        from = to + 1;
        if (state.paletteMode) {
            takePalette(value, style);
            state.paletteMode = false;
        } else if (state.rgbMode) {
            state.rgb[size_t(state.rgbCount++)] = int(std::clamp<qint64>(value, 0, 255));
            if (state.rgbCount == 3) {
                style.color = qRgb(state.rgb[0], state.rgb[1], state.rgb[2]);
                state.rgbCount = 0;
                state.rgbMode = false;
            }
        } else {
            // Clamping before the cast keeps huge values from wrapping into a real code; neither
            // -1 nor 1000 matches one.
            applyCode(int(std::clamp<qint64>(value, -1, 1000)), count, state, style);
        }
    }
}

void AnsiStyler::applyCode(int code, int count, SequenceState &state, AnsiStyle &style) const
{
    switch (code) {
    case 0:
        reset(style);
        break;
    case 1:
    case 22:
        style.bold = code == 1;
        break;
    case 2:
    case 5:
        // Alone, 2 or 5 resets the style. Among other parameters it only selects the colour form
        // after a 38, so the 5 in "1;5" changes nothing.
        if (count == 1) {
            reset(style);
        } else {
            if (state.extendedPending)
                (code == 2 ? state.rgbMode : state.paletteMode) = true;
            state.extendedPending = false;
        }
        break;
    case 3:
    case 23:
        style.italic = code == 3;
        break;
    case 4:
    case 24:
        style.underline = code == 4;
        break;
    case 6:
    case 7:
    case 9:
        // Hidden text stays hidden here, whereas code 0 keeps nothing of the old style.
        style = AnsiStyle{defaultColor, false, false, false, style.hidden};
        break;
    case 8:
        style.hidden = true;
        break;
    case 38:
        state.extendedPending = true;
        break;
    case 39:
        style.color = defaultColor;
        break;
    case 99:
        style.color = LocalEchoColor;
        break;
    default:
        // 30 to 37 map to palette entries 0 to 7 and 90 to 97 to 8 to 15, so 91 takes entry 9.
        // Other codes are ignored.
        if (code >= 30 && code <= 37)
            takePalette(code - 30, style);
        else if (code >= 90 && code <= 97)
            takePalette(code - 82, style);
        break;
    }
}
