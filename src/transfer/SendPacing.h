#pragma once

#include "transfer/AnswerTimes.h"

#include <QtGlobal>

// How a send paces itself to its receiver, from the answers' times alone (milliseconds handed in,
// no clock of its own). Receivers such as rx and rb empty their input right after each answer,
// and a block that reaches them before that is thrown away whole: they ask for it again only
// after their time-out of seconds. So after such a loss the next blocks wait a little after each
// answer (the pause) and let the receiver have the processor first (the hand-over); a block that
// gets no answer within a moment when answers have been quick goes again early (the early wait),
// and the second answer a receiver that was only slow owes is waited for and thrown away.
class SendPacing
{
public:
    // A request to send again this long after the block went out: the block was lost as a whole,
    // not damaged (a receiver answers a damaged block as soon as it is in).
    static constexpr qint64 LateRequestMs = 1000;
    // The pause doubles while losses go on and halves after a run of blocks that got through,
    // down to none, so a receiver that was busy once does not slow the rest of a long batch.
    static constexpr int FirstPauseMs = 1;
    static constexpr int LongestPauseMs = 64;
    static constexpr int BlocksToLowerAPause = 32;
    // A loss within this many blocks of a lowering shows that the lower pause is not enough.
    static constexpr int BlocksToProveAPause = 64;
    static constexpr qint64 EarlyWaitFloorMs = AnswerTimes::EarlyWaitFloorMs;
    // The second answer of a block sent twice is waited for at least this long, and four times the
    // slowest of the latest answers.
    static constexpr qint64 SecondAnswerFloorMs = 100;
    // Once the pauses since the last loss have cost as much as a lost block does (its early wait
    // and the wait for its second answer), the shortest pause is halved: a receiver that needed a
    // longer one only while the machine was busy no longer slows every block after.
    static constexpr qint64 PauseWorthALossMs = EarlyWaitFloorMs + SecondAnswerFloorMs;
    // After a loss the hand-over goes before a run of blocks; each loss doubles the run.
    static constexpr int FirstHandOverRun = 64;
    static constexpr int LongestHandOverRun = 8192;

    // Milliseconds between an answer and what follows it.
    int pauseMs() const { return m_pauseMs; }
    // The pause before a write took this long.
    void paused(qint64 ms) { m_pausedSinceLossMs += ms; }
    // Whether the next write leaves the receiver the processor first. It costs a moment on each
    // write: where the early wait notices a loss within a moment (lossSeenSoon), only the blocks
    // after a loss get it; where a loss would cost the receiver's time-out, every write does.
    bool handOver(bool lossSeenSoon) const { return !lossSeenSoon || m_handOverBlocks > 0; }
    // The first wait for a data block's answer, or -1 for the whole of waitMs.
    qint64 earlyWaitMs(qint64 waitMs) const { return m_answers.earlyWaitMs(waitMs); }
    // How long the answer owed to an earlier copy of an accepted block is waited for.
    qint64 secondAnswerWaitMs() const;
    // The answer to a data block (-1: none within the wait) came tookMs after it went; earlyWait:
    // that wait was the early one. True when it shows that the block was lost whole.
    bool answered(int answer, qint64 tookMs, bool earlyWait);

private:
    void lowerPause();

    int m_pauseMs = 0;
    // Blocks still to be written with the hand-over since the last loss, and that run's length.
    int m_handOverBlocks = 0;
    int m_handOverRun = 0;
    // Blocks acknowledged since the pause last changed.
    int m_sincePauseChange = 0;
    // The pause before the last lowering, while that lowering is unproven; and the shortest
    // pause this receiver has shown it needs, for as long as pausing costs less than a loss.
    int m_loweredFrom = 0;
    int m_floorMs = 0;
    qint64 m_pausedSinceLossMs = 0;
    // The times of the blocks answered with ACK.
    AnswerTimes m_answers;
};
