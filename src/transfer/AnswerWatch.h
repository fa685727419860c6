#pragma once

#include <QtGlobal>

// Whether a send stays awake for the answer to what it has just written. Where answers come
// within a few hundred microseconds (a pseudo-terminal, a peer on the same machine), sleeping for
// one costs more than the wait: a processor woken from idle (on a virtual machine above all) takes
// tens of microseconds at each hop of a block's round trip, and slow hops keep the peer's
// processors idle for longer, which makes their wake-ups slower still. So after a write the event
// loop turns without sleeping for up to AwakeNs, for as long as the answers keep coming that soon;
// on a line where they take longer (any real serial speed) it sleeps as before.
class AnswerWatch
{
public:
    static constexpr qint64 AwakeNs = 300'000;

    // Something was written at now (ns on one steady clock).
    void wrote(qint64 now) { m_wroteAt = now; }
    // Bytes came from the peer at now.
    void heard(qint64 now)
    {
        if (m_wroteAt < 0)
            return;
        m_quick = now - m_wroteAt <= AwakeNs;
        m_wroteAt = -1;
    }
    // Whether to stay awake now rather than sleep until the answer comes.
    bool awake(qint64 now) const { return m_quick && m_wroteAt >= 0 && now - m_wroteAt < AwakeNs; }

private:
    qint64 m_wroteAt = -1; // the write still waiting for its answer, or -1
    bool m_quick = true;   // the last answer came within AwakeNs
};
