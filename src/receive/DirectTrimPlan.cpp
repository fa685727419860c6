/*
 * Replays trims as arithmetic on lengths, one append call per piece in arrival order, since each
 * cut depends on the length the earlier ones left.
 */
#include "DirectTrimPlan.h"

#include "ReceiveRules.h"

#include <algorithm>

DirectTrimPlan::DirectTrimPlan(qsizetype areaLength, qsizetype limit, qsizetype selectionStart,
                               qsizetype selectionLength)
    : m_firstLength(areaLength)
    , m_limit(limit)
    , m_length(areaLength)
    , m_selectionStart(selectionStart)
    , m_selectionLength(selectionLength)
{}

void DirectTrimPlan::append(qsizetype length, qsizetype shown)
{
    const qsizetype cut = ReceiveRules::trimBeforeAppend(m_length, length, m_limit);
    // The oldest text goes first: with 100 first characters left, a cut of 130 takes those 100 and
    // 30 from the pieces.
    m_cutFromArea += std::min(cut, m_firstLength - m_cutFromArea);
    m_length += shown - cut;
    if (m_selectionStart < cut)
        m_selectionLength = 0;
    // The selection is set again from its start, its end held inside the text.
    if (m_selectionLength > 0)
        m_selectionLength = std::max<qsizetype>(
            0, std::min(m_selectionStart + m_selectionLength, m_length) - m_selectionStart);
}
