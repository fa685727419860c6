#pragma once

#include "transfer/ModemCoroutine.h"
#include "transfer/ModemLink.h"
#include "transfer/ModemSide.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

class QFile;
struct ModemState;

// The sending side: one file per call (or, in YMODEM, the empty header block that ends a batch),
// started by the receiver's first byte, block by block with retransmission, closed by EOT.
// Result: the byte total (above 0), 0 when the receiver cancelled, -1 past the failure limit,
// -10 when the user cancelled.
class ModemSender : private ModemSide
{
public:
    // A receiver that read a damaged block start throws away what follows until a second of
    // silence or about a kilobyte, whichever comes first, and then asks again (rb does).
    // Over a socket, which it cannot flush, its request can come while the last bytes of a long
    // block are still on the line: a copy sent at once follows them unbroken, the receiver reads
    // them as the next block's start and throws away most of the copy with them, asking again
    // before its end, copy after copy, until it gives up. A long block's copy therefore goes once
    // the receiver has been quiet this long: past its second of silence and a late answer, so
    // that its second request comes before the copy and is taken with the first.
    static constexpr qint64 LongCopyQuietMs = 1500;

    ModemSender(ModemState &state, ModemLink &link);

    // stream: the open file, or nullptr for the end of a YMODEM batch.
    ModemCoroutine<qint64> mSend(QFile *stream);

private:
    // Each phase gives nothing to go on, or the call's result.
    ModemCoroutine<std::optional<qint64>> startSequence();
    // A byte that asks for the first block in this mode.
    bool isRequest(int c) const;
    void beginFile();
    ModemCoroutine<std::optional<qint64>> blockLoop();
    ModemCoroutine<std::optional<qint64>> sendUntilAccepted(const QByteArray &packet, bool header);
    ModemCoroutine<qint64> endOfFile();
    // The results of an end the receiver took, and of one it never answered.
    qint64 endTaken();
    qint64 endUnconfirmed();
    // The last line of a send whose block the receiver never took: how it answered it.
    QString refusedLine(int silences, bool header) const;
    // The block in hand as the window counts it: a file's packets from 1, its header, the end.
    QString blockName(bool header) const;
    // Logs a refusal or a silence and counts it; true once past the retry limit.
    bool pastRetries(const QString &line);
    // The same for a copy of a block, which may make the next blocks short.
    bool blockRefused(const QString &answer, bool header);
    // A block was accepted, at its first copy or not.
    void passedAtOnce(bool atOnce);
    // Logs the receiver's cancel; the result it gives.
    qint64 receiverCanceled();
    // Whether a burst that answered EOT says the receiver took it.
    bool eotTaken(const QByteArray &burst);
    std::optional<QByteArray> nextData(bool *header);
    // The next block's data from the file; nothing when the read failed.
    std::optional<QByteArray> readData();
    // Pads data to the block's size and frames it as block number.
    QByteArray frame(QByteArray &data, bool header, std::uint8_t number);
    // Sends bytes that follow one of the receiver's answers; false (and nothing sent) when the
    // receiver cancelled meanwhile.
    ModemCoroutine<bool> sendAfterAnswer(const QByteArray &bytes);
    // Throws away what the receiver said that answers nothing now; false when it was a cancel.
    ModemCoroutine<bool> dropStaleAnswers();
    // What the receiver says after refusing a long block, until it has been quiet long enough
    // for the copy to reach it in step.
    ModemCoroutine<QByteArray> quietAfterRefusal();
    // Sends a copy of a block and waits up to waitMs for its answer: -1 for none, nothing when
    // the receiver cancelled.
    ModemCoroutine<std::optional<int>> sendCopy(const QByteArray &packet, qint64 waitMs);
    QByteArray headerBlock() const;

    QFile *m_stream = nullptr;
    // The next block's data, read once the block before was accepted: empty at the file's end.
    std::optional<QByteArray> m_next;
    // The acknowledged block's snapshot, posted once the next block has gone.
    bool m_snapshotDue = false;
    // The line refused a long block often: the rest of the file, and the files after it in a
    // batch, go in blocks of 128 bytes.
    bool m_shortBlocks = false;
    int m_passedAtOnce = 0; // blocks in a row accepted at their first copy
    // A block went again: from then on each goes the state's moment after the answer it follows,
    // as the receiver may be one that empties its input as it answers.
    bool m_paced = false;
    std::uint8_t m_block = 0;
    qint64 m_total = 0;
    int m_answer = -1;
};
