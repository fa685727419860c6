#pragma once

#include <QByteArray>
#include <QList>

class PtyPair;

// The device side of a pty as the transmit tests see it: every read with the time it came.
struct TimedRead
{
    qint64 atMs = 0;
    QByteArray bytes;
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
};
