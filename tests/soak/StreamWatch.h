#pragma once

// Follows a transfer on the relay line, lightly: the sender's stream framed into blocks (a
// header naming a file, data blocks, the block that ends a batch, EOTs), the receiver's answers.
// It applies the case's end at its spot, holding the line meanwhile; holds answers back now and
// then (seeded, by answer); and notes when the ends that the result must follow passed: the
// tool's cancel, the answer to the sender's last frame.
#include "RelayLine.h"
#include "SoakCase.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace Soak {

using Clock = std::chrono::steady_clock;

class StreamWatch : public RelayWatch
{
public:
    // toolSends: the tool is the sender (its cancel comes from the sender's side).
    StreamWatch(const Case &c, bool toolSends, bool holds);

    // The end: act runs on the relay's thread when the spot passes, before its byte does.
    void arm(const Spot &spot, std::function<void()> act);
    void disarm();
    bool reached() const { return m_reached; }
    std::optional<Clock::time_point> peerCancelPassed() const;
    // The tool's cancel passed before the sender's first block did.
    bool peerCancelBeforeBlocks() const { return m_cancelBeforeBlocks; }
    std::optional<Clock::time_point> lastAnswerPassed() const;
    // The last byte of a frame of ours (a block or an EOT, when we send) passed: a cancel behind
    // it reaches the tool no sooner.
    std::optional<Clock::time_point> ourFramePassed() const;
    // What passed, for a verbose run: frames, answers, holds and the end, with times.
    QStringList trace() const;

    int beforeByte(bool fromSender, char byte) override;
    void passed(bool fromSender, char byte, bool intact) override;

private:
    enum class Block { Data, Repeat, Zero, Header, EndOfBatch };
    void senderByte(char byte);
    void blockByte(char byte);
    void receiverByte(char byte);
    void reach(const Spot &spot);
    int holdFor(bool fromSender, quint64 answer);
    void note(const QString &line);

    const Case m_case;
    const bool m_toolSends;
    const bool m_holds;
    const Clock::time_point m_start = Clock::now();

    // The relay thread's own.
    std::function<void()> m_act;
    Spot m_spot;
    std::atomic<bool> m_armed{false};
    bool m_crc = true;
    int m_pos = -1; // within a block; -1 between frames
    int m_length = 0;
    Block m_block = Block::Data;
    bool m_first = false;   // the block's first sending
    int m_file;             // the file in hand (YMODEM: from its header)
    bool m_inFile = false;  // between its header and its EOT
    int m_lastNo = 0;       // the last new data block's number
    int m_blocks = 0;       // the file's new data blocks so far
    bool m_eotSent = false; // the file's EOT has gone; its answer not yet seen
    bool m_endSent = false; // the sender's last frame has gone
    bool m_betweenDue = false;
    bool m_requested = false;
    quint64 m_answers[2] = {0, 0}; // answers seen, by direction (0: the sender's)
    bool m_answerAt[2] = {true, true};
    int m_cans[2] = {0, 0};

    bool m_senderFramed = false; // a block or an EOT of the sender's has begun
    std::atomic<bool> m_reached{false};
    std::atomic<bool> m_cancelBeforeBlocks{false};
    mutable std::mutex m_lock;
    std::optional<Clock::time_point> m_peerCancel;
    std::optional<Clock::time_point> m_lastAnswer;
    std::optional<Clock::time_point> m_ourFrame;
    QStringList m_trace;
};

} // namespace Soak
