#pragma once

#include <QByteArray>

// What a receiver waiting on the line last asked for before a send was chosen: a request ("C" or
// NAK) when it is the last byte the window received. A receiver asks again only after its own
// time-out, so its request stands for ten seconds; every other byte ends it, a cancel too (it
// ended a transfer that is gone, and the next one starts afresh).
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
