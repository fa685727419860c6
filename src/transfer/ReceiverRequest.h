#pragma once

#include <QByteArray>

// What a receiver waiting on the line last said before a send was chosen, read from the bytes
// the window received: a request ("C" or NAK) when it is their last byte, or a cancel (two CAN,
// maybe followed by the backspaces some tools send to wipe them from a terminal). A receiver
// asks again only after its own time-out, so its last word stands for ten seconds; every other
// byte ends it. Bytes and times in, the standing word out.
class ReceiverRequest
{
public:
    static constexpr double StandsMs = 10000;

    void see(const QByteArray &block, double nowMs);
    // The request or cancel that still stands at nowMs (empty when none), handed to a send once:
    // it is forgotten as it is taken.
    QByteArray take(double nowMs);
    void forget();

private:
    QByteArray m_tail;
    double m_atMs = -1;
};
