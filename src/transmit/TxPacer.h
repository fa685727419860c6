#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The transmit settings that pace a run, read afresh for every character or packet.
// Delays are in microseconds.
struct TxPacingSettings
{
    bool charDelayEnabled{};
    qint64 charDelay{};
    bool lineDelayEnabled{};
    qint64 lineDelay{};
    QByteArray lineDelayChars;
    bool lineDelayMatchAllChars{};
    bool packetDelayEnabled{};
    qint64 packetDelay{};
    bool waitForRemoteEcho{};
};

// How one run of the data thread cuts its bytes into chunks and how long it waits after each.
// The thread does the writing, polling and waiting; this says what to write and how long to wait.
class TxPacer
{
public:
    TxPacer(qsizetype count, int packetSize);

    // A packet size below 1 (only a hand-edited settings file can hold one) is read as 1.
    static int effectivePacketSize(int packetSize);
    // Per character when a character delay, a line delay or the echo wait is on, else per packet.
    static bool perCharacter(const TxPacingSettings &settings);

    qsizetype count() const { return mCount; }
    int packetSize() const { return mPacketSize; }
    qsizetype packets() const;

    struct CharStep
    {
        bool sendNow = false; // write the pending chunk (it ends with this byte)
        qint64 delay = 0;     // µs to wait after the write, before the chunk's own transmit time
    };
    // Byte j of the run, in order from 0. A byte that is only gathered adds no wait.
    CharStep characterStep(qsizetype j, char byte, const TxPacingSettings &settings);
    qsizetype bytesLeftAfterChunk(qsizetype j) const;

    QByteArray packet(const QByteArray &data, qsizetype i) const;
    // The wait after packet i, counted from just before its write; nothing when none follows.
    std::optional<qint64> packetWait(qsizetype packetBytes, double symbolTime,
                                     const TxPacingSettings &settings) const;
    qsizetype bytesLeftAfterPacket(qsizetype i) const;

    // delay plus the time the chunk takes on the line, truncated to whole microseconds
    static qint64 withTransmitTime(qint64 delay, qsizetype chunkBytes, double symbolTime);

    // Streaming: without any delay, echo wait or driver wait, the connection takes what it has
    // room for in each write instead of one packet per turn.
    static bool streams(const TxPacingSettings &settings, bool xmitWaitEnable);
    // The packets from packet first on that a write of taken bytes reaches into, a packet taken in
    // part included: at least one when anything was taken, never past the end.
    qsizetype packetsReached(qsizetype first, qint64 taken) const;
    // The byte just after packet first + n - 1 (the end of the data for the last packet).
    qsizetype endOfPackets(qsizetype first, qsizetype n) const;

    // The time base of a chunk's delay. Deadlines follow on from the previous one, so the small
    // cost of each turn does not add up over a run; a chunk that leaves much later than its
    // deadline (a busy machine) starts afresh from now instead of being rushed out after it.
    static qint64 nextStart(qint64 previousDeadline, qint64 previousDelay, qint64 now);

    // Progress window texts and values (bar of 0..1000).
    static QString startText();
    static int characterProgressValue(qsizetype j, qsizetype count);
    static QString characterProgressText(qsizetype j, qsizetype count);
    static int packetProgressValue(qsizetype i, qsizetype packets);
    static QString packetProgressText(qsizetype i, qsizetype packets);

private:
    bool lineDelayMatches(char byte, const TxPacingSettings &settings);

    qsizetype mCount = 0;
    int mPacketSize{};
    qsizetype mMatch = 0; // bytes of the line-delay sequence matched so far
};
