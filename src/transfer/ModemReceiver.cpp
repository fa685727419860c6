#include "transfer/ModemReceiver.h"

#include "transfer/ModemBlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>

namespace {

// Requests for a block that the sender may make after it heard nothing: past them it has left.
constexpr int RequestsIntoSilence = 2;
// After an answer of ours the next block is waited for this share of the time-out before it is
// asked for again, where a sender waits the whole time-out before it sends again: our request
// comes first, so a lost answer never has both sides asking at once (a request crossing a copy
// draws two answers, which run the sender a block ahead). The tools' receivers ask after ten
// seconds, their senders wait a minute.
constexpr int AnswerWaitShare = 2;
// A cancel within this long of a receive's start, before any block, may have been left on the line
// by an earlier sender as it went: the tools' receivers throw away what reaches them before their
// first request, which goes a second after their start. The first is thrown away and the request
// goes again; a sender that cancels again has cancelled.
constexpr qint64 LeftoverCancelMs = 1000;

} // namespace

ModemCoroutine<qint64> ModemReceiver::mReceive(QIODevice *stream, int delay)
{
    m_stream = stream;
    s.total_packets = s.success_count = s.dataBlockSize = 0;
    s.mFileSize = s.fileBytesDone = 0;
    s.mFileSizeKnown = false;
    m_canSeen = m_eotSeen = false;
    m_header = -1;
    m_failedBlocks = m_silentRequests = m_silences = 0;
    m_received = 0;
    if (s.mFileNo <= 1) {
        m_startedAt = m_link.now();
        m_leftoverDropped = false;
    }
    const std::optional<qint64> startResult = co_await startPhase(delay);
    if (startResult)
        co_return *startResult;
    s.Status = ModemState::Transferring;
    s.error_count = 0;
    m_silences = 0;
    m_expected = s.mMode == ModemState::YMODEM ? 0 : 1;
    s.packet_size = ModemState::blockSize(s.mMode);
    for (;;) {
        if (s.Cancel)
            co_return userCanceled();
        s.mpSize = s.packet_size;
        const std::optional<qint64> result = co_await onHeaderByte();
        if (result)
            co_return *result;
    }
}

ModemCoroutine<int> ModemReceiver::nextHeaderByte(int timeoutSeconds)
{
    co_return firstByte(co_await m_link.getc(1, timeoutSeconds));
}

qint64 ModemReceiver::tooManyErrors(bool started)
{
    // Every error since the sender last said anything was a time-out: it has stopped.
    if (m_silences < s.error_count)
        return giveUp(QStringLiteral("error_count reached %1, aborting.").arg(s.mRetry));
    if (started)
        return giveUp(QStringLiteral("recv error: the sender stopped sending: nothing came for %1 "
                                     "time-outs, aborting.")
                          .arg(m_silences));
    return giveUpForSilence(QStringLiteral("recv error: the sender did not start: %1 requests "
                                           "went unanswered, aborting.")
                                .arg(m_silences));
}

ModemCoroutine<void> ModemReceiver::askToStart(int delay)
{
    s.crc_mode = s.crc_mode && s.error_count < s.mRetry / 2;
    log(s.crc_mode ? QStringLiteral("Requesting 16-CRC (CRC)")
                   : QStringLiteral("Requesting standard checksum (NAK)"));
    const char request = s.crc_mode ? ModemBlock::CRC : ModemBlock::NAK;
    const bool sent = co_await m_link.putc(QByteArray(1, request));
    if (sent)
        co_return;
    log(QStringLiteral("recv error: putc failed, sleeping for %1, delay").arg(delay));
    co_await m_link.pause(delay * 1000);
    ++s.error_count;
    m_silences = 0;
}

ModemCoroutine<std::optional<qint64>> ModemReceiver::startPhase(int delay)
{
    // A new request goes only where the last one has been answered with nothing a block can
    // start with, or has gone unanswered for the time-out: a sender that reads two requests
    // sends its first block twice, and the answers to both would run it a block ahead.
    bool ask = true;
    int next = -1; // a byte read already that decides the next pass
    while (m_header < 0) {
        if (s.Cancel)
            co_return userCanceled();
        if (s.error_count > s.mRetry)
            co_return tooManyErrors(false);
        if (std::exchange(ask, false))
            co_await askToStart(delay);
        int c = std::exchange(next, -1);
        if (c < 0)
            c = co_await nextHeaderByte(s.mTimeOut);
        const std::optional<qint64> result = co_await onStartByte(c, &next, &ask);
        if (result)
            co_return result;
    }
    co_return std::nullopt;
}

bool ModemReceiver::isLeftoverCancel() const
{
    return s.mFileNo <= 1 && !m_leftoverDropped && m_link.now() - m_startedAt < LeftoverCancelMs;
}

ModemCoroutine<std::optional<qint64>> ModemReceiver::onStartByte(int c, int *next, bool *ask)
{
    const bool peerCancelled = cancelledBy(c);
    switch (c) {
    case -1:
        log(QStringLiteral("recv error: getc timeout in start sequence"));
        ++s.error_count;
        ++m_silences;
        *ask = true;
        break;
    case ModemBlock::SOH:
    case ModemBlock::STX:
        log(c == ModemBlock::SOH ? QStringLiteral("recv: SOH") : QStringLiteral("recv: STX"));
        m_header = c;
        break;
    case ModemBlock::CAN:
        if (peerCancelled && isLeftoverCancel()) {
            // What an earlier sender said as it left, as the tools' receivers have it: they
            // throw away what comes before their first request, a second after their start.
            const QByteArray tail = co_await restOfBurst();
            log(QStringLiteral("recv: a cancel left on the line by an earlier sender (%1 bytes) "
                               "thrown away; requesting again")
                    .arg(tail.size() + 2));
            m_canSeen = false;
            m_leftoverDropped = true;
            *ask = true;
            break;
        }
        if (peerCancelled) {
            log(QStringLiteral("Transmission canceled: received 2xCAN at start-sequence"));
            co_return 0;
        }
        // A lone CAN asks for nothing: the byte after it decides.
        log(QStringLiteral("recv: CAN, cancellation at start sequence"));
        *next = co_await nextHeaderByte(1);
        *ask = *next < 0;
        break;
    case ModemBlock::EOT:
        if (m_eotSeen) {
            log(QStringLiteral("transmission canceled: file empty"));
            s.tellPeer = true;
            co_return 0;
        }
        log(QStringLiteral("first EOT received "));
        m_eotSeen = true;
        *ask = true;
        break;
    default: {
        // Noise (a device's banner before its sender starts): the whole of it costs one error,
        // and a block right behind it is taken as it comes.
        int skipped = 0;
        *next = co_await skipToHeader(c, &skipped);
        log(QStringLiteral("recv: %1 bytes of noise before the first block").arg(skipped));
        ++s.error_count;
        m_silences = 0;
        *ask = *next < 0;
        s.postSnapshot();
    }
    }
    co_return std::nullopt;
}

ModemCoroutine<std::optional<qint64>> ModemReceiver::onHeaderByte()
{
    const bool peerCancelled = cancelledBy(m_header);
    switch (m_header) {
    case ModemBlock::SOH:
    case ModemBlock::STX:
        s.mpSize = m_header == ModemBlock::SOH ? 128 : 1024;
        if (s.packet_size != s.mpSize)
            log(m_header == ModemBlock::SOH ? QStringLiteral("recv: SOH, using 128b packet_size")
                                            : QStringLiteral("recv: STX, using 1k packet_size"));
        co_return co_await receiveBlock();
    case ModemBlock::EOT:
        co_return co_await onEot();
    case ModemBlock::CAN:
        if (peerCancelled) {
            log(QStringLiteral("Transmission canceled: received 2xCAN at block %1")
                    .arg(m_expected));
            co_return 0;
        }
        log(QStringLiteral("cancellation at block  %1").arg(m_expected));
        m_header = co_await nextHeaderByte(1);
        co_return std::nullopt;
    default:
        if (m_header < 0)
            co_return co_await badHeaderByte();
        co_return co_await skipNoise();
    }
}

ModemCoroutine<std::optional<qint64>> ModemReceiver::onEot()
{
    // A sender that has said EOT waits for the answer: bytes right behind it make it noise, but
    // for two CAN, which are the sender's cancel as it leaves, whatever follows them.
    const int next = firstByte(co_await m_link.getcWithin(1, s.lineQuietMs));
    if (next == ModemBlock::CAN) {
        const int second = firstByte(co_await m_link.getcWithin(1, s.lineQuietMs));
        if (second == ModemBlock::CAN) {
            log(QStringLiteral("Transmission canceled: received 2xCAN after EOT"));
            co_return 0;
        }
        if (second >= 0)
            m_link.unread(QByteArray(1, char(second)));
    }
    if (next >= 0)
        co_return co_await skipNoise(next);
    // The length a header block announced is the file: an end before it is no success, whatever
    // made the sender believe all of it went.
    if (s.mFileSizeKnown && s.fileBytesDone < s.mFileSize)
        co_return giveUp(QStringLiteral("recv error: the sender ended %1 after %2 of the %3 bytes "
                                        "it announced, aborting.")
                             .arg(s.mFilename)
                             .arg(s.fileBytesDone)
                             .arg(s.mFileSize));
    log(QStringLiteral("EOT received, sending ACK"));
    co_await m_link.putc(QByteArray(1, ModemBlock::ACK));
    log(QStringLiteral("Transmission successful, %1 bytes").arg(m_received));
    co_return qMax<qint64>(1, m_received);
}

bool ModemReceiver::countHeaderError()
{
    log(QStringLiteral("recv error: expected SOH, STX, EOT; got ") +
        ModemState::LookupCode(m_header));
    ++s.error_count;
    m_silences = m_header < 0 ? m_silences + 1 : 0;
    s.postSnapshot();
    return s.error_count > s.mRetry;
}

ModemCoroutine<std::optional<qint64>> ModemReceiver::skipNoise(int next)
{
    // A burst of noise where a header is due is one error; a block right behind it is taken.
    if (countHeaderError())
        co_return tooManyErrors(true);
    int skipped = 1;
    const int header = co_await skipToHeader(next, &skipped);
    if (header >= 0) {
        log(QStringLiteral("recv: %1 bytes of noise skipped").arg(skipped));
        m_header = header;
        co_return std::nullopt;
    }
    log(QStringLiteral("recv: %1 bytes of noise, requesting the block again (NAK)").arg(skipped));
    co_return co_await askAgain();
}

ModemCoroutine<int> ModemReceiver::skipToHeader(int next, int *skipped)
{
    const qint64 until = m_link.now() + s.timeOutMs();
    for (int c = next; m_link.now() < until && !s.Cancel; c = -1) {
        if (c < 0)
            c = firstByte(co_await m_link.getcWithin(1, s.lineQuietMs));
        if (c < 0)
            break;
        if (c == ModemBlock::SOH || c == ModemBlock::STX || c == ModemBlock::EOT)
            co_return c;
        ++*skipped;
        if (c == ModemBlock::CAN) {
            // Among noise a CAN is the sender's only when nothing but its cancel follows before
            // the line is quiet: the data of a block thrown away as noise may hold two CAN.
            const QByteArray rest = co_await restOfBurst();
            if (isCancelTail(rest)) {
                m_canSeen = true;
                co_return rest.contains(ModemBlock::CAN) ? int(ModemBlock::CAN) : -1;
            }
            m_link.unread(rest);
        }
        m_canSeen = false;
    }
    co_return -1;
}

bool ModemReceiver::isCancelTail(const QByteArray &bytes)
{
    // A cancel said twice (CAN, backspaces, CAN again) is a cancel too.
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return c == ModemBlock::CAN || c == '\b'; });
}

ModemCoroutine<std::optional<qint64>> ModemReceiver::badHeaderByte()
{
    if (countHeaderError())
        co_return tooManyErrors(true);
    if (s.Cancel)
        co_return std::nullopt;
    if (!m_link.heard() && m_silentRequests >= RequestsIntoSilence) {
        // Our last requests went unanswered: more would only reach whoever reads the line next.
        co_await m_link.pause(1000);
        m_header = co_await nextHeaderByte(1);
        co_return std::nullopt;
    }
    // No block came: the sender may wait for an answer that noise ate, as long as we wait for it.
    log(QStringLiteral("recv: no block within the time-out, requesting it again (NAK)"));
    co_return co_await askAgain();
}

ModemCoroutine<void> ModemReceiver::requestAgain()
{
    if (m_link.heard())
        m_silentRequests = 0;
    ++m_silentRequests;
    co_await m_link.putc(QByteArray(1, ModemBlock::NAK));
}

ModemCoroutine<std::optional<qint64>> ModemReceiver::askAgain()
{
    co_await requestAgain();
    m_header = co_await headerAfterAnswer();
    co_return std::nullopt;
}

ModemCoroutine<int> ModemReceiver::headerAfterAnswer()
{
    // Only the time-out asks again: a request made sooner draws a second copy of a block that was
    // only late, and its second answer would pass for the answer to the sender's next block or EOT.
    const QByteArray next = co_await m_link.getcWithin(1, s.timeOutMs() / AnswerWaitShare);
    const int c = firstByte(next);
    if (c >= 0)
        m_silentRequests = 0;
    co_return c;
}

ModemCoroutine<QByteArray> ModemReceiver::blockBytes(int count)
{
    // A block's bytes come back to back: a pause means some were lost; ask again now, not later.
    co_return co_await m_link.getcSteady(count, s.lineQuietMs, s.timeOutMs());
}

ModemCoroutine<std::optional<qint64>> ModemReceiver::receiveBlock()
{
    s.error_count = 0;
    m_silences = 0;
    log(QStringLiteral("recv: data block %1").arg(m_expected));
    const int seq1 = firstByte(co_await blockBytes(1));
    int seq2 = -1;
    if (seq1 < 0) {
        log(QStringLiteral("getc failed to get first sequence byte"));
    } else {
        const int complement = firstByte(co_await blockBytes(1));
        if (complement < 0)
            log(QStringLiteral("getc failed to get second sequence byte"));
        else
            seq2 = 255 - complement;
    }
    if (s.mMode == ModemState::YMODEM && m_expected == 0 && seq1 == 1) {
        log(QStringLiteral("No sequence 0 received. Reverting to XMODEM1k"));
        m_expected = 1;
        s.mMode = ModemState::XMODEM1K;
        s.mFilename = QFileInfo(s.mFile).fileName();
    }
    const int fieldLength = s.mpSize + (s.crc_mode ? 2 : 1);
    // A sequence byte that never came leaves the block out of sequence, whatever is expected.
    const bool whole = seq1 >= 0 && seq1 == seq2;
    const bool expected = whole && seq1 == m_expected;
    if (expected || (whole && m_received > 0 && seq1 == ((m_expected + 255) & 0xFF))) {
        const QByteArray block = co_await blockBytes(fieldLength);
        co_return co_await checkBlock(block, expected);
    }
    log(QStringLiteral("expected sequence %1, got (seq1=%2, seq2=%3), reading next %4 bytes, "
                       "anyway'")
            .arg(m_expected)
            .arg(seq1)
            .arg(seq2)
            .arg(fieldLength));
    const QByteArray ignored = co_await blockBytes(fieldLength);
    co_return co_await requestRetransmission(ignored);
}

ModemCoroutine<std::optional<qint64>> ModemReceiver::checkBlock(QByteArray block, bool expected)
{
    const QByteArray received = block; // the check takes its field off the block
    const ModemBlock::CheckResult check = ModemBlock::verifyChecksum(s.crc_mode, block, s.mpSize);
    if (!check.ok) {
        log(ModemBlock::checksumFailLine(check));
        co_return co_await requestRetransmission(received);
    }
    if (!expected) {
        co_await acknowledgeRepeat();
    } else {
        const std::optional<qint64> result = co_await acceptBlock(block);
        if (result)
            co_return result;
    }
    m_header = co_await headerAfterAnswer();
    co_return std::nullopt;
}

ModemCoroutine<std::optional<qint64>> ModemReceiver::acceptBlock(const QByteArray &block)
{
    m_received += block.size();
    m_failedBlocks = 0;
    const bool header = m_expected == 0 && s.total_packets == 0 && s.mMode == ModemState::YMODEM;
    if (header) {
        const ModemBlock::Packet0 packet = ModemBlock::parsePacket0(block);
        s.mFilename = QFile::decodeName(packet.name);
        s.mFileSize = packet.length;
        s.mFileSizeKnown = packet.hasLength;
        log(s.mFilename.isEmpty() ? QStringLiteral("NUL filename received")
                                  : QStringLiteral("receiving ") + s.mFilename);
    } else if (writeWhole(block)) {
        ++s.total_packets;
        ++s.success_count;
        s.countDataBlock(int(block.size()));
    } else {
        co_return giveUp(cannotWriteLine());
    }
    s.postSnapshot();
    co_await m_link.putc(QByteArray(1, ModemBlock::ACK));
    if (header) {
        if (s.mFilename.isEmpty())
            co_return qMax<qint64>(1, m_received);
        co_await m_link.putc(QByteArray(1, ModemBlock::CRC));
    }
    m_expected = (m_expected + 1) & 0xFF;
    co_return std::nullopt;
}

ModemCoroutine<void> ModemReceiver::acknowledgeRepeat()
{
    const int number = (m_expected + 255) & 0xFF;
    log(QStringLiteral("recv: block %1 came again, acknowledged without writing it").arg(number));
    co_await m_link.putc(QByteArray(1, ModemBlock::ACK));
    // The header block again: its sender waits for the "C" once more.
    if (s.mMode == ModemState::YMODEM && number == 0 && s.total_packets == 0)
        co_await m_link.putc(QByteArray(1, ModemBlock::CRC));
}

bool ModemReceiver::cancelCutBlock(const QByteArray &block, const QByteArray &rest) const
{
    const QByteArray all = block + rest;
    qsizetype end = all.size();
    while (end > 0 && all.at(end - 1) == '\b')
        --end;
    qsizetype start = end;
    while (start > 0 && all.at(start - 1) == char(ModemBlock::CAN))
        --start;
    // The sequence ends a block that came short, or goes on past one that came whole: the data of
    // a whole block may end in two CAN bytes of its own.
    const bool cameShort = block.size() < s.mpSize + (s.crc_mode ? 2 : 1);
    return end - start >= 2 && (cameShort || !rest.isEmpty());
}

ModemCoroutine<std::optional<qint64>> ModemReceiver::requestRetransmission(const QByteArray &block)
{
    // What is left of the block and any noise with it: the line is quiet before the request.
    const QByteArray rest = co_await restOfBurst();
    // A sender that cancels as it writes a block cuts it short with its cancel sequence.
    if (cancelCutBlock(block, rest)) {
        log(QStringLiteral("Transmission canceled: received 2xCAN in block %1").arg(m_expected));
        co_return 0;
    }
    log(QStringLiteral("recv error: purge, requesting retransmission (NAK)"));
    if (!rest.isEmpty())
        log(QStringLiteral("%1 bytes purged from receiver").arg(rest.size()));
    ++s.error_count;
    m_silences = 0;
    s.postSnapshot();
    // A sender that never gets a block through would otherwise be asked for ever.
    if (++m_failedBlocks > s.mRetry)
        co_return giveUp(QStringLiteral("recv error: packet %1 failed %2 times, aborting.")
                             .arg(s.total_packets + 1)
                             .arg(m_failedBlocks));
    co_return co_await askAgain();
}

bool ModemReceiver::writeWhole(const QByteArray &block)
{
    if (!m_stream)
        return false;
    qint64 written = m_stream->write(block);
    // A write cut short (a disk that filled) says why only when the rest is tried.
    if (written >= 0 && written < block.size()) {
        const qint64 more = m_stream->write(block.mid(written));
        written += qMax<qint64>(0, more);
    }
    return written == block.size();
}

QString ModemReceiver::cannotWriteLine() const
{
    const QFileInfo file(s.mFile);
    const QString name = s.mFilename.isEmpty() ? file.fileName() : s.mFilename;
    const QString why = m_stream ? m_stream->errorString() : QString();
    return QStringLiteral("recv error: %1 could not be written in the folder %2: %3")
        .arg(name, QDir::toNativeSeparators(file.absolutePath()), why);
}
