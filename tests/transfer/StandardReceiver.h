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
        Noise,      // three bytes of noise before the ACK
        Burst,      // twenty-four bytes of noise before the ACK
        Nak,        // a NAK, as for a damaged block; the block is not kept
        LostAck,    // the ACK never reaches the line
        DoubledAck, // the ACK twice
    };

    explicit StandardReceiver(bool batch);

    ScriptedPeer peer;
    QMap<int, Plan> plans;
    // Its last answer (to EOT, or in a batch to the block that ends it) never reaches the line,
    // as from a receiver that leaves as it answers.
    bool silentAtEnd = false;
    // It refuses the first EOT with NAK, as some receivers do to be sure of the end.
    bool refusesFirstEot = false;
    // It asks for the block that ends a batch this many times before it takes it.
    int endBlockRequests = 0;

    // The data fields kept, in order; whether it took the EOT of a file; whether a batch ended.
    QByteArray data;
    bool tookEot = false;
    bool batchEnded = false;
    int copies = 0;    // blocks that came again and were acknowledged again
    int outOfStep = 0; // blocks with a number it did not expect

private:
    QByteArray take(const QByteArray &got);
    QByteArray onBlock(const QByteArray &block);
    QByteArray onDataBlock(const QByteArray &field);
    QByteArray onEot();

    bool m_batch;
    bool m_inFile;
    int m_expected;
    int m_dataBlocks = 0;
    int m_eots = 0;
    QByteArray m_buffer;
};
