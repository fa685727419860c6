#pragma once

#include <QByteArray>

// What a receiver waiting on the line last asked for before a send was chosen, read from the
// bytes the window received: a request ("C" or NAK) when it is their last byte. A receiver asks
// again only after its own time-out, so its request stands for ten seconds; every other byte ends
// it. A cancel stands for nothing: it ended a transfer that is gone (a receiver that gave up as
// the last one ended), and the next one starts afresh. Bytes and times in, the standing request
// out.
class ReceiverRequest
{
public:
    static constexpr double StandsMs = 10000;

    void see(const QByteArray &block, double nowMs);
    // The request that still stands at nowMs (empty when none), handed to a send once: it is
    // forgotten as it is taken.
    QByteArray take(double nowMs);
    // What was seen so far counts for nothing (a transfer has ended, the connection changed).
    void forget();

private:
    char m_last = 0;
    double m_atMs = -1;
};
