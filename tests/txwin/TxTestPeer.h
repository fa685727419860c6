#pragma once

#include <QByteArray>
#include <QList>

class PtyPair;

// The device side of a pty as the transmit tests see it: every read with the time it came, and
// how long the test's thread waited for a CPU since the peer's read before (or its start): the
// read may be that much later than the bytes' arrival.
struct TimedRead
{
    qint64 atMs = 0;
    QByteArray bytes;
    qint64 waitedMs = 0;
};

class TxTestPeer
{
public:
    explicit TxTestPeer(PtyPair &pty);

    // Reads until count bytes came or timeoutMs passed, keeping the event loop turning.
    QList<TimedRead> readTimed(qint64 count, int timeoutMs);
    QByteArray read(qint64 count, int timeoutMs);
    static QByteArray joined(const QList<TimedRead> &reads);
    // Lets the event loop run for ms milliseconds.
    static void pump(int ms);

private:
    PtyPair &mPty;
    qint64 mRunDelayNs = 0; // the thread's run delay at the last read
};
