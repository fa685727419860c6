/*
 * Splits text into runs of one style each, taking the style changes from the ESC [ ... m sequences
 * in it. StyleTextData() finds the sequences, applySequence() walks their parameters and
 * applyCode() changes the style for each code. The closing style is kept in LastStyleRun, so a
 * call with carry set goes on where the previous one stopped. Only the m sequences are removed;
 * other escape sequences stay in the text of the runs.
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
    // The cap is applied at every digit, so multiplying by ten cannot overflow however long the
    // number is.
    for (; i < part.size() && part[i] >= u'0' && part[i] <= u'9'; ++i)
        value = std::min<qint64>(value * 10 + (part[i].unicode() - u'0'), qint64(1) << 40);
    return negative ? -value : value;
}

// Hidden text keeps its width: one space per character, a surrogate pair being one.
QString blanked(QStringView text)
{
    const auto lowSurrogates =
        std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
    return QString(text.size() - lowSurrogates, u' ');
}

void appendRun(QList<AnsiStyleRun> &runs, QStringView text, const AnsiStyle &style)
{
    if (text.isEmpty())
        return;
    runs.append({style.hidden ? blanked(text) : text.toString(), style});
}

} // namespace

// Progress through an extended colour, which spans several parameters: 38 sets extendedPending,
// then 5 selects paletteMode or 2 selects rgbMode, and the values after that are data, not codes.
// It lives for one sequence only, so an unfinished colour is forgotten at the m.
struct AnsiStyler::SequenceState
{
    bool extendedPending = false;
    bool paletteMode = false;
    bool rgbMode = false;
    std::array<int, 3> rgb{};
    int rgbCount = 0;
};

// Black counts as no colour of its own and gives way to the system's text colour.
QRgb AnsiStyler::defaultTextColor(QRgb textFontColor, QRgb systemTextColor)
{
    return textFontColor == qRgb(0, 0, 0) ? systemTextColor : textFontColor;
}

void AnsiStyler::reset(AnsiStyle &style) const
{
    style = AnsiStyle{defaultColor};
}

// An index outside the palette leaves the current colour unchanged.
void AnsiStyler::takePalette(qint64 index, AnsiStyle &style) const
{
    if (index >= 0 && index < qint64(palette.size()))
        style.color = palette[qsizetype(index)].rgb();
}

QList<AnsiStyleRun> AnsiStyler::StyleTextData(QStringView text, bool carry)
{
    AnsiStyle style{defaultColor};
    if (carry && LastStyleRun)
        style = *LastStyleRun;
    QList<AnsiStyleRun> runs;
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    EscapeScanner<char16_t> scanner(data, size);
    qsizetype rest = 0; // start of the text not yet put in a run
    for (qsizetype pos = text.indexOf(u'\x1b'); pos >= 0; pos = text.indexOf(u'\x1b', pos + 1)) {
        if (pos + 1 >= size || data[pos + 1] != u'[')
            continue;
        const qsizetype end = scanner.csiEnd(pos);
        if (end < 0)
            break; // no letter anywhere after: no later ESC can end a sequence either
        if (data[end] != u'm')
            continue;
        // The text before the sequence must be stored before the style changes. In "a", ESC,
        // "[31mb" the "a" keeps the old style, the parameters are "31", and "b" starts the next
        // run.
        appendRun(runs, text.sliced(rest, pos - rest), style);
        applySequence(text.sliced(pos + 2, end - pos - 2), style);
        rest = end + 1;
        pos = end;
    }
    appendRun(runs, text.sliced(rest), style);
    LastStyleRun = style;
    return runs;
}

void AnsiStyler::applySequence(QStringView parameters, AnsiStyle &style) const
{
    SequenceState state;
    const int count = int(parameters.count(u';')) + 1;
    // The <= lets an empty last parameter through as 0: ESC [ m resets the style, and "31;" sets a
    // colour and then resets it.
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
            // Three values make a colour: 38;2;255;128;0 ends in qRgb(255, 128, 0). The colour is
            // set only with the third, so an incomplete triple has no effect.
            state.rgb[size_t(state.rgbCount++)] = int(std::clamp<qint64>(value, 0, 255));
            if (state.rgbCount == 3) {
                style.color = qRgb(state.rgb[0], state.rgb[1], state.rgb[2]);
                state.rgbCount = 0;
                state.rgbMode = false;
            }
        } else {
            // Clamping keeps a huge value from wrapping into a real code when narrowed to int;
            // neither -1 nor 1000 matches one.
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
        // Alone in a sequence, 2 and 5 reset the style. Among several parameters they count only
        // after a 38, so 1;5 just sets bold.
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
        // Everything but hidden returns to its default, so concealed text does not become visible
        // here.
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
        if (code >= 30 && code <= 37)
            takePalette(code - 30, style);
        else if (code >= 90 && code <= 97)
            takePalette(code - 82, style);
        break;
    }
}
