#include "transfer/ModemSender.h"

#include "transfer/ModemBlock.h"
#include "transfer/ModemFiles.h"
#include "transfer/ModemLink.h"
#include "transfer/ModemState.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>

namespace {

// The wait for the answer to an end (EOT, the block that ends a batch): a receiver often leaves
// as it answers, its answer lost; one that asks again does so within a second or two.
constexpr qint64 EndAnswerMs = 1800;
// An EOT lost on the way costs the receiver its file: it goes again, and after this many silent
// ones the send ends unconfirmed, within 4 s of a receiver that has left.
constexpr int EndTries = 2;
// The end, and a file's first block after the "C" that follows its header, go a moment after the
// answer they follow: rx and rb empty their input right after an answer, and a lost end or first
// block costs their time-out (the early copy needs answers to time).
constexpr int PauseAfterAnswerMs = 50;
// After this many refusals of one long block the next blocks go short: a noisy line damages a
// long block eight times as often, and ten refusals end the send.
constexpr int ShortBlocksAfter = 3;
// After this many short blocks in a row passed at once, long ones go again: rare on a line that
// still damages long ones often (at 1e-3 a byte, one time in 5000; 32 came one time in 70, and a
// long block sent again there could be refused until the receiver gave up), half the time at
// 1e-4, where long blocks pass nine times in ten.
constexpr int LongBlocksAgainAfter = 64;
// A short block as it goes: header, 128 bytes, CRC.
constexpr qsizetype ShortFrameBytes = 3 + 128 + 2;

} // namespace

ModemSender::ModemSender(ModemState &state, ModemLink &link)
    : ModemSide(state, link)
{}

ModemCoroutine<qint64> ModemSender::mSend(QFile *stream)
{
    m_stream = stream;
    m_next.reset();
    m_snapshotDue = false;
    if (!stream && s.mMode != ModemState::YMODEM) {
        log(QStringLiteral("Stream is NIL."));
        co_return 0;
    }
    s.error_count = s.success_count = s.total_packets = 0;
    m_canSeen = false;
    s.crc_mode = false;
    const std::optional<qint64> startResult = co_await startSequence();
    if (startResult)
        co_return *startResult;
    beginFile();
    const std::optional<qint64> blocksResult = co_await blockLoop();
    if (blocksResult)
        co_return *blocksResult;
    co_return co_await endOfFile();
}

ModemCoroutine<std::optional<qint64>> ModemSender::startSequence()
{
    for (;;) {
        if (s.Cancel)
            co_return userCanceled();
        int c = firstByte(co_await m_link.getc(1, 1));
        bool cancelled = cancelledBy(c);
        const bool noise = c >= 0 && !isRequest(c) && c != ModemBlock::NAK &&
                           c != ModemBlock::EOT && c != ModemBlock::CAN;
        if (noise) {
            // The whole burst costs one error, and a request at its end still counts.
            const QByteArray burst = co_await burstAfter(c);
            cancelled = cancelledBy(burst.mid(1));
            log(QStringLiteral("send error: expected NAK, CRC, EOT or CAN; got ") +
                burstText(burst));
            c = firstByte(burst.right(1));
        }
        if (!cancelled && isRequest(c)) {
            s.crc_mode = c == ModemBlock::CRC;
            log(s.crc_mode ? QStringLiteral("16-bit CRC requested (CRC).")
                           : QStringLiteral("standard checksum requested (NAK)."));
            // Requests that waited on the line with the one taken are the same request: read
            // later, one would pass for the answer to our first block.
            cancelled = !co_await dropStaleAnswers();
            if (!cancelled)
                co_return std::nullopt;
        }
        if (cancelled) {
            log(QStringLiteral("Transmission canceled: received CAN CAN at start of sequence"));
            co_return 0;
        }
        if (!noise && c == ModemBlock::EOT) {
            log(QStringLiteral("Transmission canceled: received EOT at start of sequence"));
            co_return 0;
        }
        if (!noise && c == ModemBlock::CAN)
            log(QStringLiteral("received CAN at start of sequence"));
        else if (c < 0)
            log(QStringLiteral("send error: expected NAK, CRC, EOT or CAN; got ") +
                ModemState::LookupCode(c));
        if (++s.error_count > s.mRetry)
            co_return giveUpForSilence(
                QStringLiteral("send error: error_count reached %1, aborting.").arg(s.mRetry));
    }
}

bool ModemSender::isRequest(int c) const
{
    return c == ModemBlock::CRC || (c == ModemBlock::NAK && s.mMode != ModemState::YMODEM);
}

void ModemSender::beginFile()
{
    s.packet_size = ModemState::blockSize(s.mMode);
    s.mpSize = s.packet_size;
    log(QStringLiteral("Begin start sequence, packet_size=%1").arg(s.packet_size));
    s.Status = ModemState::Transferring;
    m_total = 0;
    s.error_count = s.success_count = s.total_packets = 0;
    s.fileBytesDone = 0;
    s.dataBlockSize = 0;
    m_block = s.mMode == ModemState::YMODEM ? 0 : 1;
    // The window shows the check the receiver asked for before the first block is through.
    s.postSnapshot();
}

QByteArray ModemSender::headerBlock() const
{
    if (!m_stream)
        return ModemBlock::makePacket0(QByteArray(), 0, 0, s.packet_size);
    // Length and date of the file whose bytes go, which its path may no longer name.
    const ModemFiles::OpenFileFacts facts =
        ModemFiles::describeOpen(*m_stream).value_or(ModemFiles::OpenFileFacts{s.mFileSize, 0});
    return ModemBlock::makePacket0(QFile::encodeName(QFileInfo(s.mFile).fileName()), facts.size,
                                   facts.modified, s.packet_size);
}

std::optional<QByteArray> ModemSender::nextData(bool *header)
{
    *header = m_block == 0 && s.total_packets == 0 && s.mMode == ModemState::YMODEM;
    if (*header) {
        log(m_stream ? QStringLiteral("Sending ") + s.mFilename
                     : QStringLiteral("Sending NUL filename"));
        return headerBlock();
    }
    return readData();
}

std::optional<QByteArray> ModemSender::readData()
{
    QByteArray data(m_shortBlocks ? 128 : s.packet_size, Qt::Uninitialized);
    const qint64 n = m_stream->read(data.data(), data.size());
    // A read that fails would otherwise go out as the file's end, and the send pass for whole.
    if (n < 0)
        return std::nullopt;
    data.resize(n);
    return data;
}

ModemCoroutine<std::optional<qint64>> ModemSender::blockLoop()
{
    for (;;) {
        if (s.Cancel)
            co_return userCanceled();
        bool header = false;
        std::optional<QByteArray> data = std::exchange(m_next, std::nullopt);
        if (!data)
            data = nextData(&header);
        if (!data)
            co_return giveUp(QStringLiteral("send error: %1 could not be read: %2")
                                 .arg(s.mFilename, m_stream->errorString()));
        const QByteArray packet = frame(*data, header, m_block);
        const std::optional<qint64> result = co_await sendUntilAccepted(packet, header);
        if (result)
            co_return *result;
        passedAtOnce(s.error_count == 0);
        s.error_count = 0;
        // The "C" that follows the acknowledgement of a file's header block; the block that
        // ends a batch gets none, and a data block whose number wrapped to 0 is a data block.
        if (header && m_stream && m_answer == ModemBlock::ACK) {
            const int next = firstByte(co_await m_link.getc(1, 1));
            if (next != ModemBlock::CRC)
                log(QStringLiteral("Missing CRC from receiver"));
            co_await m_link.pause(PauseAfterAnswerMs);
        }
        ++m_block;
        m_total += s.mpSize;
        if (!header) {
            ++s.success_count;
            ++s.total_packets;
            s.countDataBlock(s.mpSize);
        }
        m_snapshotDue = true;
        // The end of the file is a read that gives nothing (a file may grow; the kernel's files
        // have no size). A failed read is tried again in its turn, where it ends the send.
        if (m_stream)
            m_next = readData();
        if (!m_stream || (m_next && m_next->isEmpty())) {
            s.postSnapshot();
            m_snapshotDue = false;
            if (!m_stream)
                co_return qMax<qint64>(1, m_total);
            log(QStringLiteral("send: at EOF"));
            co_return std::nullopt;
        }
    }
}

QByteArray ModemSender::frame(QByteArray &data, bool header, std::uint8_t number)
{
    if (s.packet_size == 1024)
        s.mpSize = data.size() <= 128 && (header || m_shortBlocks) ? 128 : 1024;
    ModemBlock::pad(data, s.mpSize, ModemBlock::SUB);
    return ModemBlock::makeSendHeader(s.mpSize, number) + data +
           ModemBlock::makeSendChecksum(s.crc_mode, data);
}

ModemCoroutine<std::optional<qint64>> ModemSender::sendUntilAccepted(const QByteArray &packet,
                                                                     bool header)
{
    int silences = 0; // copies that got no answer at all, counted as errors
    for (;;) {
        if (s.Cancel)
            co_return userCanceled();
        // A copy goes again only when it was refused or its whole wait passed: one sent sooner
        // draws a second answer, which a late line brings after the next block has gone.
        const qint64 waitMs = m_stream ? s.timeOutMs() : EndAnswerMs;
        const std::optional<int> sent = co_await sendCopy(packet, waitMs);
        if (!sent)
            co_return receiverCanceled();
        m_answer = *sent;
        if (m_answer == ModemBlock::ACK) {
            cancelledBy(m_answer);
            co_return std::nullopt;
        }
        QString answer = ModemState::LookupCode(m_answer);
        if (m_answer < 0) {
            // The end of a batch goes again once, as an EOT does: a receiver that lost a byte of
            // it asks again only after its own time-outs, past our wait.
            if (!m_stream && (s.Cancel || silences + 1 >= EndTries)) {
                log(QStringLiteral("send: the end of the batch got no answer"));
                co_return 1;
            }
            if (s.Cancel)
                continue;
            ++silences;
        } else if (m_answer == ModemBlock::NAK || m_answer == ModemBlock::CRC) {
            // A plain request: a short block's copy goes at once, a long one's once the
            // receiver is quiet.
            cancelledBy(m_answer);
            if (packet.size() > ShortFrameBytes) {
                const QByteArray more = co_await quietAfterRefusal();
                if (cancelledBy(more))
                    co_return receiverCanceled();
            }
        } else {
            // Anything else takes what comes with it (noise, answers owed to copies sent before):
            // none of it may pass for the answer to the copy sent next.
            const QByteArray burst = co_await burstAfter(m_answer);
            if (cancelledBy(burst))
                co_return receiverCanceled();
            // The receiver of the block that ends a batch has taken it and may leave at once.
            if (!m_stream && burst.endsWith(ModemBlock::ACK))
                co_return std::nullopt;
            if (burst.contains(ModemBlock::CAN))
                log(QStringLiteral("recv: CAN"));
            answer = burstText(burst);
        }
        if (blockRefused(answer, header))
            co_return giveUp(refusedLine(silences, header));
    }
}

QString ModemSender::blockName(bool header) const
{
    if (!m_stream)
        return QStringLiteral("the block that ends the batch");
    if (header)
        return QStringLiteral("the header block of %1").arg(s.mFilename);
    return QStringLiteral("packet %1").arg(s.total_packets + 1);
}

bool ModemSender::blockRefused(const QString &answer, bool header)
{
    const bool past = pastRetries(
        QStringLiteral("send error: expected ACK; got %1 for %2").arg(answer, blockName(header)));
    m_paced = true;
    if (!header && s.mpSize == 1024 && s.error_count == ShortBlocksAfter) {
        m_shortBlocks = true;
        m_passedAtOnce = 0;
        log(QStringLiteral("send: the next blocks go in 128 bytes, as the line refuses long ones"));
    }
    return past;
}

void ModemSender::passedAtOnce(bool atOnce)
{
    m_passedAtOnce = atOnce ? m_passedAtOnce + 1 : 0;
    if (m_shortBlocks && m_passedAtOnce >= LongBlocksAgainAfter) {
        m_shortBlocks = false;
        log(QStringLiteral("send: the next blocks go in 1024 bytes again"));
    }
}

bool ModemSender::pastRetries(const QString &line)
{
    log(line);
    ++s.error_count;
    s.postSnapshot();
    return s.error_count > s.mRetry;
}

QString ModemSender::refusedLine(int silences, bool header) const
{
    const int refusals = s.error_count - silences;
    if (silences == 0)
        return QStringLiteral("send error: NAK received %1 times for %2, aborting.")
            .arg(refusals)
            .arg(blockName(header));
    if (refusals == 0)
        return QStringLiteral("send error: %1 got no answer %2 times; the receiver may have "
                              "left, aborting.")
            .arg(blockName(header))
            .arg(silences);
    return QStringLiteral("send error: %1 was refused %2 times and got no answer %3 times, "
                          "aborting.")
        .arg(blockName(header))
        .arg(refusals)
        .arg(silences);
}

qint64 ModemSender::receiverCanceled()
{
    log(QStringLiteral("Transmission canceled: received 2xCAN"));
    return 0;
}

ModemCoroutine<qint64> ModemSender::endOfFile()
{
    int unanswered = 0;
    int silences = 0;
    for (;;) {
        if (s.Cancel)
            co_return userCanceled();
        log(QStringLiteral("sending EOT, awaiting ACK"));
        co_await m_link.pause(PauseAfterAnswerMs);
        const bool sent = co_await sendAfterAnswer(QByteArray(1, ModemBlock::EOT));
        if (!sent)
            co_return receiverCanceled();
        ++unanswered;
        if (s.mMode != ModemState::YMODEM)
            s.resultIfLineEnds = m_total;
        const int c = firstByte(co_await m_link.getcWithin(1, EndAnswerMs));
        if (c == ModemBlock::ACK)
            co_return endTaken();
        if (c < 0) {
            if (s.Cancel)
                continue;
            // Only the receiver's answer says it has the file: until then the end goes again.
            if (++silences < EndTries) {
                log(QStringLiteral("send: EOT got no answer within %1 ms; sending it again")
                        .arg(EndAnswerMs));
                continue;
            }
            co_return endUnconfirmed();
        }
        silences = 0;
        QByteArray burst(1, char(c));
        const bool more = --unanswered > 0 || c != ModemBlock::NAK;
        if (more)
            burst = co_await burstAfter(c);
        unanswered = 0;
        if (cancelledBy(burst))
            co_return receiverCanceled();
        if (eotTaken(burst))
            co_return endTaken();
        if (pastRetries(QStringLiteral("send error: expected ACK; got ") + burstText(burst)))
            co_return giveUp(QStringLiteral("EOT was not ACKd, aborting transfer"));
    }
}

qint64 ModemSender::endTaken()
{
    log(QStringLiteral("Transmission successful (ACK received), %1 bytes").arg(m_total));
    return m_total;
}

qint64 ModemSender::endUnconfirmed()
{
    log(QStringLiteral("send: sent, the end not confirmed: EOT got no answer %1 times; every "
                       "block was acknowledged, %2 bytes")
            .arg(EndTries)
            .arg(m_total));
    s.endUnconfirmed = true;
    return ModemState::Failed;
}

bool ModemSender::eotTaken(const QByteArray &burst)
{
    // In a batch the receiver may already ask for the next file's header, its ACK lost: that
    // request is the next file's start. Otherwise the ACK came with noise around it.
    if (s.mMode == ModemState::YMODEM && burst.endsWith(ModemBlock::CRC)) {
        m_link.unread(QByteArray(1, ModemBlock::CRC));
        return true;
    }
    return burst.contains(ModemBlock::ACK) && !burst.endsWith(ModemBlock::NAK);
}

ModemCoroutine<bool> ModemSender::sendAfterAnswer(const QByteArray &bytes)
{
    const bool clear = co_await dropStaleAnswers();
    if (clear)
        co_await m_link.putc(bytes);
    co_return clear;
}

ModemCoroutine<bool> ModemSender::dropStaleAnswers()
{
    // Nothing the receiver said before is an answer to what goes now (a doubled ACK, a late one);
    // but two CAN end the transfer whenever they come, also right after an answer.
    const QByteArray thrown = co_await m_link.drain();
    if (cancelledBy(thrown))
        co_return false;
    if (!thrown.isEmpty())
        log(QStringLiteral("send: %1 bytes that answered nothing were thrown away")
                .arg(thrown.size()));
    co_return true;
}

ModemCoroutine<QByteArray> ModemSender::quietAfterRefusal()
{
    const QByteArray cancel(2, char(ModemBlock::CAN));
    co_return co_await m_link.readUntilQuiet(LongCopyQuietMs, s.timeOutMs(), true, cancel);
}

ModemCoroutine<std::optional<int>> ModemSender::sendCopy(const QByteArray &packet, qint64 waitMs)
{
    log(QStringLiteral("send: block %1").arg(m_block));
    // The block that ends a batch is an end.
    const int pauseMs = !m_stream ? PauseAfterAnswerMs : m_paced ? s.blockPauseMs : 0;
    if (pauseMs > 0)
        co_await m_link.pause(pauseMs);
    const bool sent = co_await sendAfterAnswer(packet);
    if (!sent)
        co_return std::nullopt;
    // The acknowledged block's snapshot goes once the next block is on its way.
    if (std::exchange(m_snapshotDue, false))
        s.postSnapshot();
    co_return firstByte(co_await m_link.getcWithin(1, waitMs));
}
