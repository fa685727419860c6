#pragma once

#include "VirtualLine.h"

#include <QByteArray>
#include <QList>

// A sender as the tools are, scripted on a virtual line: it starts at the first "C" it reads,
// sends a block of 1024 bytes and reads one answer for it (ACK: the next block; NAK: the same
// again; anything else passed over), sends EOT at the end and counts the file as delivered at the
// ACK of its EOT; two CAN in a row end it. Every answer it reads is counted: one more than the
// blocks and ends it sent would run it ahead of its receiver.
class ToolLikeSender
{
public:
    // startsAtMs: what reaches it before then it never reads (an earlier program on the line did).
    explicit ToolLikeSender(const QByteArray &data, qint64 startsAtMs = 0);

    ScriptedPeer peer;
    int sent = 0;
    int answers = 0;
    bool delivered = false;
    bool cancelled = false;

private:
    QByteArray current();
    QByteArray take(const QByteArray &got, qint64 now);

    QList<QByteArray> m_blocks;
    qint64 m_startsAt;
    int m_current = 0; // the block in hand, from 1; one past the last: the EOT
    bool m_can = false;
};
