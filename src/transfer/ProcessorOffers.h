#pragma once

#include <QtGlobal>

#include <algorithm>

// When a serial transfer offers the processor (a yield) around its writes. On an idle processor
// an offer costs a system call; on a busy one it gives a whole time slice away, so after one that
// took long the offers stop for a run of writes, each such offer doubling the run.
class ProcessorOffers
{
public:
    static constexpr qint64 TookLongNs = 500'000;
    static constexpr int FirstSkipRun = 64;
    static constexpr int LongestSkipRun = 8192;

    // Whether this offer goes; false while offers are skipped (counting this one).
    bool due()
    {
        if (m_skips <= 0)
            return true;
        --m_skips;
        return false;
    }
    // How long an offer that went took.
    void took(qint64 ns)
    {
        if (ns <= TookLongNs)
            return;
        m_skipRun = std::clamp(2 * m_skipRun, FirstSkipRun, LongestSkipRun);
        m_skips = m_skipRun;
    }

private:
    int m_skips = 0;
    int m_skipRun = 0;
};
