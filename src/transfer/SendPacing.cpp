#include "transfer/SendPacing.h"

#include "transfer/ModemBlock.h"

qint64 SendPacing::secondAnswerWaitMs() const
{
    return qMax(SecondAnswerFloorMs, 4 * m_answers.slowestMs());
}

bool SendPacing::answered(int answer, qint64 tookMs, bool earlyWait)
{
    const bool again = answer == ModemBlock::NAK || answer == ModemBlock::CRC;
    const bool lost = (again && tookMs >= LateRequestMs) || (earlyWait && answer < 0);
    if (!lost) {
        if (answer == ModemBlock::ACK) {
            m_answers.note(tookMs);
            if (m_handOverBlocks > 0)
                --m_handOverBlocks;
            lowerPause();
        }
        return false;
    }
    // A loss soon after the pause was lowered: that shorter pause is not enough for this
    // receiver, so the pause stays at least the one it came from.
    if (m_loweredFrom > 0 && m_sincePauseChange < BlocksToProveAPause)
        m_floorMs = m_loweredFrom;
    m_loweredFrom = 0;
    m_pauseMs = qBound(qMax(FirstPauseMs, m_floorMs), 2 * m_pauseMs, LongestPauseMs);
    m_sincePauseChange = 0;
    m_pausedSinceLossMs = 0;
    // Each loss hands over for a longer run of blocks: a receiver that always needs it loses
    // fewer and fewer blocks, one that needed it for a busy moment soon goes without.
    m_handOverRun = qBound(FirstHandOverRun, 2 * m_handOverRun, LongestHandOverRun);
    m_handOverBlocks = m_handOverRun;
    return true;
}

void SendPacing::lowerPause()
{
    ++m_sincePauseChange;
    if (m_floorMs > 0 && m_pausedSinceLossMs >= PauseWorthALossMs) {
        m_floorMs /= 2;
        m_pausedSinceLossMs = 0;
    }
    if (m_pauseMs <= m_floorMs || m_sincePauseChange < BlocksToLowerAPause)
        return;
    m_loweredFrom = m_pauseMs;
    m_pauseMs = qMax(m_floorMs, m_pauseMs / 2);
    m_sincePauseChange = 0;
}
