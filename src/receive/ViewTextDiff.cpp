#include "ViewTextDiff.h"

#include <algorithm>

namespace {

// Enough characters to tell most places apart, few enough to leave a short overlap usable.
constexpr qsizetype probeLength = 64;
// A text of repeated lines matches the probe in many places. A wrong place is mostly told by the
// end of the overlap, so a try costs little until both ends agree.
constexpr int maxTries = 4096;
// New characters at the front, before the overlap, that an edit may put in.
constexpr qsizetype maxPrefix = 256;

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
    // The probe stands a little into the new text: its first characters may differ from the old
    // text (a sequence or a character cut in two when the buffer dropped its front).
    const qsizetype probeAt = std::min(text.size() / 4, maxPrefix);
    const QStringView probe = text.sliced(probeAt, std::min(text.size() - probeAt, probeLength));
    qsizetype at = old.indexOf(probe);
    for (int tries = 0; at >= 0 && tries < maxTries; ++tries, at = old.indexOf(probe, at + 1)) {
        const qsizetype shift = at - probeAt;     // an old position is the new one plus shift
        const qsizetype end = old.size() - shift; // the overlap ends here in the new text
        if (end > text.size())
            continue;
        const qsizetype tail = std::min(old.size() - at, probeLength);
        if (old.last(tail) != text.sliced(end - tail, tail) ||
            old.sliced(at) != text.sliced(probeAt, end - probeAt))
            continue;
        qsizetype prefix = probeAt;
        while (prefix > 0 && prefix + shift > 0 && text[prefix - 1] == old[prefix - 1 + shift])
            --prefix;
        if (breaksCrLf(old, prefix + shift) || breaksCrLf(text, prefix) || breaksCrLf(text, end))
            return std::nullopt;
        const qsizetype restyle =
            plain ? 0 : restyleEnd(oldSpans, prefix + shift, spans, prefix, end - prefix);
        return Edit{prefix + shift, prefix, end, restyle};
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

// Walks both span lists over the overlap (old from position from, new from newFrom, length
// characters) and gives the new text's end of the last stretch whose styles differ, or 0.
qsizetype ViewTextDiff::restyleEnd(const QList<AnsiStyleSpan> &oldSpans, qsizetype from,
                                   const QList<AnsiStyleSpan> &spans, qsizetype newFrom,
                                   qsizetype length)
{
    auto a =
        std::partition_point(oldSpans.begin(), oldSpans.end(), [from](const AnsiStyleSpan &span) {
            return span.start + span.length <= from;
        });
    auto b = std::partition_point(spans.begin(), spans.end(), [newFrom](const AnsiStyleSpan &span) {
        return span.start + span.length <= newFrom;
    });
    qsizetype pos = 0; // from the start of the overlap
    qsizetype differs = 0;
    while (pos < length) {
        if (a == oldSpans.end() || b == spans.end())
            return newFrom + length;
        const qsizetype aEnd = a->start + a->length - from;
        const qsizetype bEnd = b->start + b->length - newFrom;
        const qsizetype next = std::min({aEnd, bEnd, length});
        if (!(a->style == b->style))
            differs = next;
        pos = next;
        if (pos == aEnd)
            ++a;
        if (pos == bEnd)
            ++b;
    }
    return differs > 0 ? newFrom + differs : 0;
}
