/*
 * Parses both directions of an XMODEM or YMODEM transfer one byte at a time, keeping just enough
 * state to name the current point of the protocol. For each byte beforeByte has to run first: it
 * advances the parser, fires the armed action at its spot and returns the milliseconds to hold the
 * byte. Then passed uses the m_answerAt flag left for that direction to record cancels and the
 * final answer. Times and trace lines sit under m_lock, for readers on other threads.
 */
#include "StreamWatch.h"

#include "SeedMix.h"

namespace Soak {

namespace {

constexpr char SOH = 0x01;
constexpr char STX = 0x02;
constexpr char EOT = 0x04;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
constexpr char CAN = 0x18;

// One answer in eight is held back, for 10 to 300 ms: most transfers meet a few late answers,
// and one of 32 KiB still ends within seconds.
constexpr int HoldOneIn = 8;
constexpr int HoldLeastMs = 10;
constexpr int HoldMostMs = 300;
// Holds draw apart from the line's noise, which draws from the same seed and indices.
constexpr quint64 HoldDraws = 0x686f6c64;
// A verbose run's trace keeps this many lines.
constexpr int TraceLines = 2000;

} // namespace

// Without a batch no header comes, so file 0 is open from the start; a batch starts at -1 and its
// first header makes it 0.
StreamWatch::StreamWatch(const Case &c, bool toolSends, bool holds)
    : m_case(c)
    , m_toolSends(toolSends)
    , m_holds(holds)
    , m_file(c.batch() ? -1 : 0)
    , m_inFile(!c.batch())
{}

void StreamWatch::arm(const Spot &spot, std::function<void()> act)
{
    m_spot = spot;
    m_act = std::move(act);
    m_armed = true;
}

void StreamWatch::disarm()
{
    m_armed = false;
}

std::optional<Clock::time_point> StreamWatch::peerCancelPassed() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_peerCancel;
}

std::optional<Clock::time_point> StreamWatch::lastAnswerPassed() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lastAnswer;
}

std::optional<Clock::time_point> StreamWatch::ourFramePassed() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_ourFrame;
}

QStringList StreamWatch::trace() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_trace;
}

int StreamWatch::beforeByte(bool fromSender, char byte)
{
    // A file's EOT was answered; the next byte either way is the next file's turn.
    if (m_betweenDue) {
        m_betweenDue = false;
        reach({Phase::BetweenFiles, m_spot.file});
    }
    const int way = fromSender ? 0 : 1;
    // Every byte of the receiver's is an answer; of the sender's, those between its frames.
    m_answerAt[way] = !fromSender || m_pos < 0;
    // Tested before senderByte moves m_pos, so a block's last byte, which sets m_pos back to -1,
    // still counts.
    if (fromSender && !m_toolSends && (m_pos >= 0 || byte == SOH || byte == STX || byte == EOT)) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_ourFrame = Clock::now();
    }
    if (fromSender)
        senderByte(byte);
    else
        receiverByte(byte);
    if (!m_answerAt[way] || (fromSender && byte != EOT))
        return 0;
    return holdFor(fromSender, m_answers[way]++);
}

void StreamWatch::passed(bool fromSender, char byte, bool intact)
{
    const int way = fromSender ? 0 : 1;
    if (!fromSender && m_endSent && byte == ACK && intact) {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_lastAnswer)
            m_lastAnswer = Clock::now();
    }
    if (fromSender != m_toolSends || !m_answerAt[way])
        return;
    // Only intact CANs in a row count; a 0x18 inside a block is data and has returned above. The
    // count goes past 2 on a longer run, so three CANs trigger this once.
    m_cans[way] = byte == CAN && intact ? m_cans[way] + 1 : 0;
    if (m_cans[way] == 2) {
        // note takes m_lock itself and std::mutex is not recursive, so it has to come before the
        // lock here.
        note(QStringLiteral("the tool's cancel passed"));
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_peerCancel) {
            m_peerCancel = Clock::now();
            m_cancelBeforeBlocks = !m_senderFramed;
        }
    }
}

void StreamWatch::senderByte(char byte)
{
    if (m_pos >= 0) {
        blockByte(byte);
        return;
    }
    if (byte == SOH || byte == STX || byte == EOT)
        m_senderFramed = true;
    if (byte == SOH || byte == STX) {
        m_pos = 0;
        // Start byte, number and its complement, data, then the check: SOH with a CRC gives 3 +
        // 128 + 2 = 133, so m_pos runs from 0 to 132.
        m_length = 3 + (byte == SOH ? 128 : 1024) + (m_crc ? 2 : 1);
        return;
    }
    // An EOT sent again after a NAK finds m_inFile already false and stops here, so the spot is
    // reached once per file.
    if (byte != EOT || !m_inFile)
        return;
    note(QStringLiteral("s> EOT of file %1").arg(m_file));
    reach({Phase::Eot, m_file});
    m_inFile = false;
    m_eotSent = true;
    m_endSent = m_endSent || !m_case.batch();
}

void StreamWatch::blockByte(char byte)
{
    const int value = quint8(byte);
    ++m_pos;
    if (m_pos == 1) {
        // Numbers wrap at 256: after block 255 comes (255 + 1) & 0xFF = 0, which inside a file is
        // data, not a header. A block sent again carries m_lastNo and does not match.
        m_first = m_inFile && value == ((m_lastNo + 1) & 0xFF);
        if (m_first) {
            m_block = Block::Data;
            m_lastNo = value;
            ++m_blocks;
        } else {
            m_block = m_case.batch() && value == 0 ? Block::Zero : Block::Repeat;
        }
    } else if (m_pos == 3 && m_block == Block::Zero) {
        // Block 0 names a file, or none at the end of a batch.
        m_block = value != 0 ? Block::Header : Block::EndOfBatch;
        m_first = m_block == Block::Header ? !m_inFile : !m_endSent;
        if (m_first && m_block == Block::Header) {
            ++m_file;
            m_inFile = true;
            m_lastNo = m_blocks = 0;
            note(QStringLiteral("s> header of file %1").arg(m_file));
        } else if (m_first) {
            m_endSent = true;
            note(QStringLiteral("s> end of the batch"));
        }
    }
    if (m_first && m_block == Block::Data)
        reach({Phase::MidBlock, m_file, m_blocks, m_pos});
    else if (m_first && m_block == Block::Header)
        reach({Phase::Header, m_file, 0, m_pos});
    else if (m_first && m_block == Block::EndOfBatch)
        reach({Phase::EndOfBatch, 0, 0, m_pos});
    if (m_pos == m_length - 1)
        m_pos = -1;
}

void StreamWatch::receiverByte(char byte)
{
    // The check the blocks carry follows the receiver's request: "C" for a CRC.
    if ((byte == 'C' || byte == NAK) && m_file <= 0 && m_blocks == 0)
        m_crc = byte == 'C';
    if (!m_requested) {
        m_requested = true;
        note(QStringLiteral("r> first request"));
        reach({Phase::BeforePeer});
    }
    if (m_eotSent && byte == ACK) {
        m_eotSent = false;
        note(QStringLiteral("r> EOT of file %1 answered").arg(m_file));
        m_betweenDue = m_spot.phase == Phase::BetweenFiles && m_spot.file == m_file;
    }
}

void StreamWatch::reach(const Spot &spot)
{
    // The exchange lets the action run at most once for each arm, even if the same spot comes
    // again.
    if (!(spot == m_spot) || !m_armed.exchange(false))
        return;
    note(QStringLiteral("the end (%1) applied here").arg(nameOf(m_case.end)));
    m_reached = true;
    m_act();
    note(QStringLiteral("the end's action returned"));
}

int StreamWatch::holdFor(bool fromSender, quint64 answer)
{
    if (!m_holds)
        return 0;
    // The draw depends on the seed, the direction and the answer's index, not on time: answer 5
    // mixes in 10 for the sender and 11 for the receiver.
    const quint64 draw =
        seedMix(m_case.seed ^ HoldDraws ^ seedMix((answer << 1) | (fromSender ? 0 : 1)));
    if (draw % HoldOneIn != 0)
        return 0;
    // The low three bits are zero whenever a hold is drawn, so its length comes from bit 8 up:
    // remainders 0 to 290 give 10 to 300 ms.
    const int ms = HoldLeastMs + int((draw >> 8) % (HoldMostMs - HoldLeastMs + 1));
    note(QStringLiteral("%1 answer %2 held %3 ms")
             .arg(fromSender ? "s>" : "r>")
             .arg(answer)
             .arg(ms));
    return ms;
}

void StreamWatch::note(const QString &line)
{
    const double seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_trace.size() < TraceLines)
        m_trace.append(QStringLiteral("%1 %2").arg(seconds, 8, 'f', 3).arg(line));
}

} // namespace Soak
