#include "ViewTextDiff.h"

#include <algorithm>

namespace {

// Enough characters to tell most places apart, few enough to leave a short overlap usable.
constexpr qsizetype probeLength = 64;
// A text of repeated lines matches the probe in many places. A wrong place is mostly told by the
// end of the overlap, so a try costs little until both ends agree.
constexpr int maxTries = 4096;

bool breaksCrLf(QStringView text, qsizetype at)
{
    return at > 0 && at < text.size() && text[at - 1] == u'\r' && text[at] == u'\n';
}

} // namespace

std::optional<ViewTextDiff::Edit>
ViewTextDiff::frontDropAndAppend(QStringView old, const QList<AnsiStyleSpan> &oldSpans,
                                 QStringView text, const QList<AnsiStyleSpan> &spans, bool plain)
{
    if (old.isEmpty() || text.isEmpty())
        return std::nullopt;
    const QStringView probe = text.first(std::min(text.size(), probeLength));
    qsizetype at = old.indexOf(probe);
    for (int tries = 0; at >= 0 && tries < maxTries; ++tries, at = old.indexOf(probe, at + 1)) {
        const qsizetype kept = old.size() - at;
        if (kept > text.size())
            continue;
        const qsizetype end = std::min(kept, probeLength);
        if (old.last(end) != text.sliced(kept - end, end) || old.sliced(at) != text.first(kept))
            continue;
        if (breaksCrLf(old, at) || breaksCrLf(text, kept))
            return std::nullopt;
        return Edit{at, kept, plain ? 0 : restyleEnd(oldSpans, at, spans, kept)};
    }
    return std::nullopt;
}

qsizetype ViewTextDiff::crLfPairs(QStringView text)
{
    qsizetype pairs = 0;
    for (qsizetype i = text.indexOf(u'\r'); i >= 0 && i + 1 < text.size();
         i = text.indexOf(u'\r', i + 1)) {
        if (text[i + 1] == u'\n')
            ++pairs;
    }
    return pairs;
}

// Walks both span lists over the overlap (old from position from, new from 0, length
// characters) and gives the end of the last stretch whose styles differ, or 0.
qsizetype ViewTextDiff::restyleEnd(const QList<AnsiStyleSpan> &oldSpans, qsizetype from,
                                   const QList<AnsiStyleSpan> &spans, qsizetype length)
{
    auto a =
        std::partition_point(oldSpans.begin(), oldSpans.end(), [from](const AnsiStyleSpan &span) {
            return span.start + span.length <= from;
        });
    auto b = spans.begin();
    qsizetype pos = 0; // in the new text
    qsizetype differs = 0;
    while (pos < length) {
        if (a == oldSpans.end() || b == spans.end())
            return length;
        const qsizetype aEnd = a->start + a->length - from;
        const qsizetype bEnd = b->start + b->length;
        const qsizetype next = std::min({aEnd, bEnd, length});
        if (!(a->style == b->style))
            differs = next;
        pos = next;
        if (pos == aEnd)
            ++a;
        if (pos == bEnd)
            ++b;
    }
    return differs;
}
