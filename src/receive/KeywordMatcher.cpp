#include "KeywordMatcher.h"

#include "receive/KeywordFormatSet.h"

#include <algorithm>

QList<KeywordRange> KeywordMatcher::findRanges(QStringView text, qsizetype first, qsizetype last,
                                               const QList<KeywordFormatSet> &rules)
{
    QList<KeywordRange> ranges;
    if (first < 0 || first >= last)
        return ranges;
    for (int i = 0; i < rules.size(); ++i) {
        if (!rules[i].Text.isEmpty())
            findRule(text, first, last, rules[i], i, ranges);
    }
    return ranges;
}

qsizetype KeywordMatcher::lineEnd(QStringView text, qsizetype from, qsizetype last)
{
    // One scan up to the nearer line end, not two that may each run to the end of the text.
    const auto end = std::find_if(text.begin() + from, text.end(),
                                  [](QChar c) { return c == u'\r' || c == u'\n'; });
    return end == text.end() ? last : end - text.begin();
}

void KeywordMatcher::findRule(QStringView text, qsizetype first, qsizetype last,
                              const KeywordFormatSet &rule, int index, QList<KeywordRange> &ranges)
{
    const Qt::CaseSensitivity cs = rule.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qsizetype textLength = rule.Text.size();
    // Only a match that starts by last counts, so the search never needs to look further.
    const QStringView reach = text.first(std::min(text.size(), last + textLength));
    qsizetype pos = first;
    while (pos >= first && pos < last) {
        const qsizetype m = reach.indexOf(rule.Text, pos, cs);
        if (m < first || m > last)
            return;
        const qsizetype length = rule.FormatLine ? lineEnd(text, m, last) - m : textLength;
        if (length > 0)
            ranges.append({m, length, index});
        // A line-end range can be empty (a match at the line end itself); the search still
        // moves past the match, so every pass ends.
        pos = m + std::max(length, textLength);
    }
}
