/*
 * Finds where the keyword rules match between first and last and returns the ranges to format.
 * Ranges come rule by rule, not sorted by position, and those of different rules may overlap; each
 * carries the index of its rule.
 */
#include "KeywordMatcher.h"

#include "options/KeywordFormatSet.h"

#include <algorithm>

QList<KeywordRange> KeywordMatcher::findRanges(QStringView text, qsizetype first, qsizetype last,
                                               const QList<KeywordFormatSet> &rules)
{
    QList<KeywordRange> ranges;
    if (first < 0 || first >= last)
        return ranges;
    for (int i = 0; i < rules.size(); ++i) {
        // An empty keyword would match at every position.
        if (!rules[i].Text.isEmpty())
            findRule(text, first, last, rules[i], i, ranges);
    }
    return ranges;
}

qsizetype KeywordMatcher::lineEnd(QStringView text, qsizetype from, qsizetype last)
{
    const qsizetype cr = text.indexOf(u'\r', from);
    const qsizetype lf = text.indexOf(u'\n', from);
    if (cr >= 0 && lf >= 0)
        return std::min(cr, lf);
    // The missing one is -1, so the larger is the one found.
    if (cr >= 0 || lf >= 0)
        return std::max(cr, lf);
    return last;
}

void KeywordMatcher::findRule(QStringView text, qsizetype first, qsizetype last,
                              const KeywordFormatSet &rule, int index, QList<KeywordRange> &ranges)
{
    const Qt::CaseSensitivity cs = rule.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qsizetype textLength = rule.Text.size();
    qsizetype pos = first;
    while (pos >= first && pos < last) {
        const qsizetype m = text.indexOf(rule.Text, pos, cs);
        // No match gives -1, which is below first and ends the search too.
        if (m < first || m > last)
            return;
        // With FormatLine the range runs from the match to the line ending, so further matches on
        // that line get no range of their own.
        const qsizetype length = rule.FormatLine ? lineEnd(text, m, last) - m : textLength;
        if (length > 0)
            ranges.append({m, length, index});
        // A line-end range can be empty (a match at the line end itself); the search still
        // moves past the match, so every pass ends.
        pos = m + std::max(length, textLength);
    }
}
