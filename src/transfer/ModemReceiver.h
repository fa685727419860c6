#pragma once

#include "transfer/ModemCoroutine.h"
#include "transfer/ModemSide.h"

#include <QByteArray>

#include <optional>

class QIODevice;

// The receiving side: one file per call (in YMODEM one header block and its file, or the empty
// header block that ends the batch), up to EOT, a cancel from either side or too many errors.
// Result: the received byte count (at least 1), 0 when the sender cancelled or sent nothing but
// two EOT, -1 past the error limit or when the file cannot be written, -10 for the user's cancel.
class ModemReceiver : private ModemSide
{
public:
    ModemReceiver(ModemState &state, ModemLink &link)
        : ModemSide(state, link)
    {}

    ModemCoroutine<qint64> mReceive(QIODevice *stream, int delay);

private:
    // Each step gives nothing to go on, or the call's result.
    ModemCoroutine<std::optional<qint64>> startPhase(int delay);
    // c: the byte read; next: a byte read already for the next pass; ask: a new request is due.
    ModemCoroutine<std::optional<qint64>> onStartByte(int c, int *next, bool *ask);
    // Whether a cancel seen now, before any block, is one an earlier sender left on the line.
    bool isLeftoverCancel() const;
    ModemCoroutine<void> askToStart(int delay);
    // Past the error limit: -1, with what the errors were; started: blocks had begun to come.
    qint64 tooManyErrors(bool started);
    ModemCoroutine<std::optional<qint64>> onHeaderByte();
    ModemCoroutine<std::optional<qint64>> badHeaderByte();
    // Logs a byte where a block header was due and counts the error; true past the retries.
    bool countHeaderError();
    ModemCoroutine<std::optional<qint64>> onEot();
    // Skips a burst of noise in the header byte's place; next: a byte of it already read.
    ModemCoroutine<std::optional<qint64>> skipNoise(int next = -1);
    // Reads past noise, from next on, to a byte a block may start with (SOH, STX, EOT) and
    // returns it; CAN for the sender's cancel; -1 once the line is quiet. skipped counts up.
    ModemCoroutine<int> skipToHeader(int next, int *skipped);
    // Whether bytes are all CAN, then all backspaces: the rest of a sender's cancel.
    static bool isCancelTail(const QByteArray &bytes);

    ModemCoroutine<std::optional<qint64>> receiveBlock();
    // A block of the expected number, or the one before it again.
    ModemCoroutine<std::optional<qint64>> checkBlock(QByteArray block, bool expected);
    ModemCoroutine<std::optional<qint64>> acceptBlock(const QByteArray &block);
    ModemCoroutine<void> acknowledgeRepeat();
    // The block (its bytes as they came) failed: asked for again, unless its sender cut it short
    // with its cancel.
    ModemCoroutine<std::optional<qint64>> requestRetransmission(const QByteArray &block);
    // Whether a failed block and what followed it end in the sender's cancel sequence.
    bool cancelCutBlock(const QByteArray &block, const QByteArray &rest) const;
    ModemCoroutine<int> nextHeaderByte(int timeoutSeconds);
    // The next header byte after an answer of ours, within the time-out.
    ModemCoroutine<int> headerAfterAnswer();
    // NAK, counting the requests the sender left unanswered.
    ModemCoroutine<void> requestAgain();
    ModemCoroutine<std::optional<qint64>> askAgain();
    // count bytes of a block, or fewer once they stop coming.
    ModemCoroutine<QByteArray> blockBytes(int count);
    // Writes a block's data; false when not all of it went.
    bool writeWhole(const QByteArray &block);
    // Why a block could not be kept: the file, its folder and the stream's error.
    QString cannotWriteLine() const;

    QIODevice *m_stream = nullptr;
    int m_header = -1; // the byte in hand where a block header is due; -1 for none
    int m_expected = 0;
    int m_failedBlocks = 0;   // retransmissions asked in a row, since the last accepted block
    int m_silentRequests = 0; // NAKs since the sender last said anything
    int m_silences = 0;       // errors in a row that were time-outs
    qint64 m_received = 0;
    qint64 m_startedAt = 0;         // the clock at the start of the run's first file
    bool m_leftoverDropped = false; // a cancel taken for an earlier sender's was thrown away
    bool m_eotSeen = false;
};
