#pragma once

#include "VirtualLine.h"

#include <QByteArray>
#include <QMap>

// A receiver that keeps to the protocol's rules, scripted on a virtual line: it asks with "C",
// takes blocks of 128 and 1024 bytes with CRC, acknowledges each good block (and a copy of the
// one before), refuses a damaged one with NAK, acknowledges EOT and, in a batch, asks for the next
// header; the block that ends a batch it acknowledges and then leaves. A plan changes its first
// answer to one data block (counted from 1).
class StandardReceiver
{
public:
    enum class Plan {
        Noise,          // three bytes of noise before the ACK
        Burst,          // twenty-four bytes of noise before the ACK
        Nak,            // a NAK, as for a damaged block; the block is not kept
        LostAck,        // the ACK never reaches the line
        DoubledAck,     // the ACK twice
        CancelAfterAck, // the ACK, then at once the tools' cancel (ten CAN, ten backspaces)
    };

    explicit StandardReceiver(bool batch);

    ScriptedPeer peer;
    QMap<int, Plan> plans;
    // Its last answer (to EOT, or in a batch to the block that ends it) never reaches the line,
    // as from a receiver that leaves as it answers.
    bool silentAtEnd = false;
    // It refuses the first EOT with NAK, as some receivers do to be sure of the end.
    bool refusesFirstEot = false;
    // It answers the first EOT with NAK only this long after it (none: -1), then waits for the
    // next EOT, asking again every ten seconds. Meanwhile it either throws away what reaches it
    // (as a receiver that empties its input before it asks) or reads it after its NAK.
    qint64 eotNakAfterMs = -1;
    bool throwsAwayBeforeNak = false;
    // It asks for the block that ends a batch this many times before it takes it.
    int endBlockRequests = 0;

    // The data fields kept, in order; whether it took the EOT of a file; whether a batch ended.
    QByteArray data;
    bool tookEot = false;
    bool batchEnded = false;
    int copies = 0;    // blocks that came again and were acknowledged again
    int outOfStep = 0; // blocks with a number it did not expect

private:
    QByteArray take(const QByteArray &got, qint64 now);
    QByteArray onBlock(const QByteArray &block);
    QByteArray onDataBlock(const QByteArray &field);
    QByteArray onEot(qint64 now);
    // It takes the EOT: its answer.
    QByteArray takeEot();

    bool m_batch;
    bool m_inFile;
    int m_expected;
    int m_dataBlocks = 0;
    int m_eots = 0;
    qint64 m_nakAt = -1; // the late NAK of the first EOT goes then
    QByteArray m_buffer;
};
