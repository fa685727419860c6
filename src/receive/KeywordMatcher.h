#pragma once

#include <QList>
#include <QStringView>

class KeywordFormatSet;

// One stretch of text that a keyword rule styles.
struct KeywordRange
{
    qsizetype start = 0;
    qsizetype length = 0;
    int rule = 0; // index into the rule list

    bool operator==(const KeywordRange &) const = default;
};

// Finds what the keyword rules style in the visible part of a text. Only matches that begin
// from first through last (character positions of the first and last visible characters) are
// taken; a match is styled whole even where it runs past last. The ranges come in the order in
// which they are applied: rule by rule in list order, so a later rule wins where they overlap.
class KeywordMatcher
{
public:
    static QList<KeywordRange> findRanges(QStringView text, qsizetype first, qsizetype last,
                                          const QList<KeywordFormatSet> &rules);

private:
    static void findRule(QStringView text, qsizetype first, qsizetype last,
                         const KeywordFormatSet &rule, int index, QList<KeywordRange> &ranges);
    static qsizetype lineEnd(QStringView text, qsizetype from, qsizetype last);
};
