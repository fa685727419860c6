#pragma once

#include "transfer/ModemCoroutine.h"
#include "transfer/ModemLink.h"
#include "transfer/ModemSide.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>

class QIODevice;
struct ModemState;

// The sending side: one file per call (or, in YMODEM, the empty header block that ends a batch),
// started by the receiver's first byte, block by block with retransmission, closed by EOT.
// Result: the byte total (above 0), 0 when the receiver cancelled, -1 past the failure limit,
// -10 when the user cancelled.
class ModemSender : private ModemSide
{
public:
    ModemSender(ModemState &state, ModemLink &link);

    // stream: the open file, or nullptr for the end of a YMODEM batch.
    ModemCoroutine<qint64> mSend(QIODevice *stream);

private:
    // Each phase gives nothing to go on, or the call's result.
    ModemCoroutine<std::optional<qint64>> startSequence();
    ModemCoroutine<void> dropRepeatedRequests();
    // A byte that asks for the first block in this mode.
    bool isRequest(int c) const;
    void beginFile();
    ModemCoroutine<std::optional<qint64>> blockLoop();
    ModemCoroutine<std::optional<qint64>> sendUntilAccepted(const QByteArray &packet, bool header);
    // The first wait for a data block's answer: -1 for the whole wait.
    qint64 earlyWaitMs(qint64 waitMs) const;
    ModemCoroutine<void> dropSecondAnswer();
    ModemCoroutine<qint64> endOfFile();
    bool isAskedAgain(int answer, int unanswered) const;
    // Whether a burst that answered EOT says the receiver took it.
    bool eotTaken(const QByteArray &burst);
    std::optional<QByteArray> nextData(bool *header);
    // Pads data to the block's size and frames it as block number.
    QByteArray frame(QByteArray &data, bool header, std::uint8_t number);
    // Done once a data block has gone, while its answer is on the way: what the block before
    // left to tell, and the next block read and framed, so that the answer finds it ready.
    void whileAnswerComes();
    // Sends bytes that follow one of the receiver's answers, after the pause it has shown it needs.
    // lossSeenSoon: the early wait notices within a moment if the receiver throws them away.
    ModemCoroutine<void> sendAfterAnswer(const QByteArray &bytes, bool lossSeenSoon = false);
    ModemLink::HandOver handOver(bool lossSeenSoon) const;
    void noteAnswer(qint64 sentAt, int answer, bool earlyWait = false);
    void lowerPause();
    // The longest of the latest answers' times.
    qint64 slowestRecentAnswerMs() const;
    QByteArray headerBlock() const;

    QIODevice *m_stream = nullptr;
    // The next data block, read ahead: its padded data and the framed block.
    struct ReadAhead
    {
        QByteArray data;
        QByteArray packet;
    };
    std::optional<ReadAhead> m_readAhead;
    // The acknowledged block's snapshot, posted once the next block has gone.
    bool m_snapshotDue = false;
    std::uint8_t m_block = 0;
    qint64 m_total = 0;
    int m_answer = -1;
    // Milliseconds between an answer and what follows it: 0 until the receiver loses a block
    // that came right after its answer; lowered again while blocks get through (whole batch).
    int m_pauseMs = 0;
    // Blocks still to be written with the hand-over since the receiver last threw one away, and
    // the length of that run (whole batch).
    int m_handOverBlocks = 0;
    int m_handOverRun = 0;
    // Blocks acknowledged since the pause last changed.
    int m_sincePauseChange = 0;
    // The pause before the last lowering, while that lowering is unproven; and the shortest
    // pause this receiver has shown it needs, for as long as pausing costs less than a loss.
    int m_loweredFrom = 0;
    int m_floorMs = 0;
    // Milliseconds spent pausing since the last lost block.
    qint64 m_pausedSinceLossMs = 0;
    // Blocks answered with ACK (whole batch).
    int m_quickAnswers = 0;
    // The latest answers' times, oldest overwritten first: a busy moment's slow answer is one of
    // many, and does not stretch every wait long after it.
    std::array<qint64, 31> m_recentAnswersMs{};
};
