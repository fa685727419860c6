#pragma once

#include "servers/Remote_Packet.h"

#include <QByteArray>
#include <QList>

// Assembles remote-control frames from the bytes of a TCP stream. It is fed the bytes of each
// read with the time, gives every frame that completes, in order, and tells when a frame that
// has begun must be complete; past that moment it is answered with a time-out acknowledgement
// and dropped. A read that begins with anything but the start byte while no frame is in
// progress is dropped whole, as are bytes after a frame that do not begin the next one.
class RemoteFrameReader
{
public:
    explicit RemoteFrameReader(int timeoutMs = 1000)
        : mTimeoutMs(timeoutMs)
    {}

    QList<Remote_Packet> feed(const QByteArray &bytes, qint64 nowMs);

    // 0 with no frame in progress, 1 while one waits for its rest.
    int State() const { return mBuffer.isEmpty() ? 0 : 1; }
    // When the frame in progress must be complete; -1 with none in progress.
    qint64 deadline() const { return State() ? mStartedMs + mTimeoutMs : -1; }
    // True once, when the frame in progress has run past its deadline; it is then dropped.
    bool timedOut(qint64 nowMs);
    void ResetSocket() { mBuffer.clear(); }

    int PacketTimeout() const { return mTimeoutMs; }
    void setPacketTimeout(int ms) { mTimeoutMs = ms; }

private:
    bool takeFrame(QList<Remote_Packet> &packets);

    QByteArray mBuffer;
    qint64 mStartedMs = 0;
    int mTimeoutMs;
};
