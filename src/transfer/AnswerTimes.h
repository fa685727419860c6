#pragma once

#include <QtGlobal>

#include <array>

// How long a peer has lately taken to say its word after ours (a receiver's answer to a block, a
// sender's next block after an answer), and so how long a silence must last before it counts as a
// loss: a few quick words are no proof, and a busy moment's slow one is one of many.
class AnswerTimes
{
public:
    // Once this many words came, a wait ends early at this many times the middle of the latest
    // times, never sooner than EarlyWaitFloorMs.
    static constexpr int AnswersBeforeEarlyWait = 8;
    // A send goes again early from its second answer on: a copy sent too soon costs a block's
    // time, where a block lost among the first ones would cost the receiver's time-out. A
    // receive waits for eight: an early request counts as an error with the tools' senders.
    static constexpr int AnswersBeforeEarlyResend = 2;
    static constexpr int EarlyWaitFactor = 16;
    static constexpr qint64 EarlyWaitFloorMs = 40;

    explicit AnswerTimes(int answersBeforeEarlyWait = AnswersBeforeEarlyWait)
        : m_before(answersBeforeEarlyWait)
    {}

    void note(qint64 ms);
    // The early end of a wait of waitMs, or -1 when there is none yet, or it would be no shorter.
    qint64 earlyWaitMs(qint64 waitMs) const;
    qint64 slowestMs() const;

private:
    int m_before;
    int m_count = 0;
    std::array<qint64, 31> m_latestMs{}; // oldest overwritten first
};
