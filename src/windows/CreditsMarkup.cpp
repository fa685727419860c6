/*
 * Turns credits markup into runs of evenly styled text. parse keeps the text and a list with one
 * style per character, takes out the first complete tag at each pass and has applyTag restyle
 * everything behind it. When no complete tag is left, runsOf joins neighbours of equal style. Text
 * and styles must stay equally long, so whatever is cut from one is cut from the other.
 */
#include "windows/CreditsMarkup.h"

#include "common/LeadingNumber.h"

#include <cmath>
#include <vector>

namespace CreditsMarkup {

namespace {

struct Style
{
    bool bold = false;
    bool italic = false;
    int size = 0;
    bool operator==(const Style &) const = default;
};

struct Styled
{
    QString text;
    std::vector<Style> styles; // one per character of text
};

// Takes what stands between the first two double quotes: size="10" gives 10. A fraction is cut
// off, and without a second quote the result is 0.
int sizeOfTag(const QString &content)
{
    const qsizetype first = content.indexOf(QLatin1Char('"'));
    const qsizetype second = first < 0 ? -1 : content.indexOf(QLatin1Char('"'), first + 1);
    if (second < 0)
        return 0;
    return int(std::trunc(leadingNumber(content.mid(first + 1, second - first - 1))));
}

// Applies one tag to every character from position on; savedSize is the one size font tags
// remember, so they do not nest.
void applyTag(Styled &styled, qsizetype position, const QString &content, int &savedSize)
{
    const QString name = content.section(QLatin1Char(' '), 0, 0).toLower();
    // The tag is already cut out, so position is the character after it. A tag at the very end has
    // none: the last character's size stands in, or 0 if no text is left, and the loop below does
    // nothing.
    const int sizeHere = position < qsizetype(styled.styles.size())
                             ? styled.styles[size_t(position)].size
                             : (styled.styles.empty() ? 0 : styled.styles.back().size);
    const int newSize = name == QLatin1String("font") ? sizeOfTag(content) : 0;
    if (name == QLatin1String("font"))
        savedSize = sizeHere;
    for (size_t i = size_t(position); i < styled.styles.size(); ++i) {
        Style &style = styled.styles[i];
        if (name == QLatin1String("b") || name == QLatin1String("/b"))
            style.bold = name == QLatin1String("b");
        else if (name == QLatin1String("i") || name == QLatin1String("/i"))
            style.italic = name == QLatin1String("i");
        else if (name == QLatin1String("font"))
            style.size = newSize;
        else if (name == QLatin1String("/font"))
            style.size = savedSize;
    }
}

QList<Run> runsOf(const Styled &styled)
{
    QList<Run> runs;
    for (size_t i = 0; i < styled.styles.size(); ++i) {
        const Style &style = styled.styles[i];
        // A run is opened only when a character is about to go into it, so no run is empty and
        // empty text gives an empty list.
        if (runs.isEmpty() ||
            Style{runs.last().bold, runs.last().italic, runs.last().size} != style)
            runs.append({QString(), style.bold, style.italic, style.size});
        runs.last().text += styled.text.at(qsizetype(i));
    }
    return runs;
}

} // namespace

QList<Run> parse(const QString &markup, int baseSize)
{
    Styled styled{markup, std::vector<Style>(size_t(markup.size()), Style{false, false, baseSize})};
    int savedSize = 0;
    for (;;) {
        const qsizetype open = styled.text.indexOf(QLatin1Char('<'));
        const qsizetype close = open < 0 ? -1 : styled.text.indexOf(QLatin1Char('>'), open);
        if (close < 0)
            break;
        const QString content = styled.text.mid(open + 1, close - open - 1);
        styled.text.remove(open, close - open + 1);
        // The end of the range is exclusive, hence close + 1: for "a<b>c", open is 1 and close is
        // 3, and three entries go, as in the text.
        styled.styles.erase(styled.styles.begin() + open, styled.styles.begin() + close + 1);
        applyTag(styled, open, content, savedSize);
    }
    return runsOf(styled);
}

} // namespace CreditsMarkup
