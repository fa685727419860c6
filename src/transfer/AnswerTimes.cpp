/*
 * Keeps the latest answer times in a ring and derives from their median when a silent wait may end
 * early.
 */
#include "transfer/AnswerTimes.h"

#include <algorithm>

void AnswerTimes::note(qint64 ms)
{
    m_latestMs[size_t(m_count) % m_latestMs.size()] = ms;
    ++m_count;
}

qint64 AnswerTimes::earlyWaitMs(qint64 waitMs) const
{
    if (m_count < m_before)
        return -1;
    // Works on a copy, since nth_element reorders its range and the ring must stay in arrival
    // order.
    auto times = m_latestMs;
    const auto end = times.begin() + qMin<qsizetype>(m_count, qsizetype(times.size()));
    const auto middle = times.begin() + (end - times.begin()) / 2;
    std::nth_element(times.begin(), middle, end);
    // A median of 5 ms gives 80 ms; one of 2 ms gives 32, which the floor lifts to 40.
    const qint64 early = qMax(EarlyWaitFloorMs, EarlyWaitFactor * *middle);
    return early < waitMs ? early : -1;
}

qint64 AnswerTimes::slowestMs() const
{
    const auto end = m_latestMs.begin() + qMin<qsizetype>(m_count, qsizetype(m_latestMs.size()));
    return end == m_latestMs.begin() ? 0 : *std::max_element(m_latestMs.begin(), end);
}
