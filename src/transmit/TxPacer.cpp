/*
 * Works out how a run's bytes are cut and paced, without doing any writing or waiting itself.
 * perCharacter picks between two paths: characterStep, fed one byte at a time, or packet with
 * packetWait, indexed by packet. When streams allows it, packetsReached and endOfPackets turn the
 * byte count of a larger write back into packet positions. Only the line-delay match carries state
 * from call to call, so characterStep must see each byte once and in order.
 */
#include "TxPacer.h"

#include "TxText.h"

#include <cmath>

namespace {

int percent(qsizetype part, qsizetype whole)
{
    // Rounds, while perMille cuts off: 2 of 3 shows as 67% beside a bar value of 666.
    return whole > 0 ? int(std::lround(double(part) * 100.0 / double(whole))) : 0;
}

int perMille(qsizetype part, qsizetype whole)
{
    return whole > 0 ? int(part * 1000 / whole) : 0;
}

} // namespace

TxPacer::TxPacer(qsizetype count, int packetSize)
    : mCount(qMax<qsizetype>(count, 0))
    , mPacketSize(effectivePacketSize(packetSize))
{}

int TxPacer::effectivePacketSize(int packetSize)
{
    return qMax(packetSize, 1);
}

bool TxPacer::perCharacter(const TxPacingSettings &settings)
{
    return settings.charDelayEnabled || settings.lineDelayEnabled || settings.waitForRemoteEcho;
}

qsizetype TxPacer::packets() const
{
    // Rounds up so a short last packet counts: 10 bytes in packets of 4 give 13 / 4 = 3.
    return (mCount + mPacketSize - 1) / mPacketSize;
}

bool TxPacer::lineDelayMatches(char byte, const TxPacingSettings &settings)
{
    const QByteArray &chars = settings.lineDelayChars;
    if (!settings.lineDelayMatchAllChars)
        return chars.contains(byte);
    // A byte that breaks a partial match is not tried again as the start of the sequence.
    ++mMatch;
    // The length test comes first to keep the index in range when the sequence is empty or was
    // shortened in the middle of a match.
    if (mMatch > chars.size() ||
        TxText::asciiLower(byte) != TxText::asciiLower(chars[mMatch - 1])) {
        mMatch = 0;
        return false;
    }
    if (mMatch < chars.size())
        return false;
    // Starting over lets the sequence match again later in the same run.
    mMatch = 0;
    return true;
}

TxPacer::CharStep TxPacer::characterStep(qsizetype j, char byte, const TxPacingSettings &settings)
{
    CharStep step;
    step.sendNow = settings.charDelayEnabled || settings.waitForRemoteEcho;
    step.delay = settings.charDelayEnabled ? settings.charDelay : 0;
    // The delays add up: a byte that matches and ends a packet can wait for character, line and
    // packet delay together.
    if (settings.lineDelayEnabled && lineDelayMatches(byte, settings)) {
        step.sendNow = true;
        step.delay += settings.lineDelay;
    }
    // With packets of 4, bytes 3, 7 and 11 are packet ends.
    const bool packetEnd = j % mPacketSize == mPacketSize - 1;
    // Packet ends and the last byte always flush, so bytes gathered while the options change
    // during a run are never left behind.
    if (packetEnd || j >= mCount - 1)
        step.sendNow = true;
    if (settings.packetDelayEnabled && packetEnd)
        step.delay += settings.packetDelay;
    return step;
}

qsizetype TxPacer::bytesLeftAfterChunk(qsizetype j) const
{
    return qMax<qsizetype>(0, mCount - 1 - j);
}

QByteArray TxPacer::packet(const QByteArray &data, qsizetype i) const
{
    return data.mid(qsizetype(mPacketSize) * i, mPacketSize);
}

std::optional<qint64> TxPacer::packetWait(qsizetype packetBytes, double symbolTime,
                                          const TxPacingSettings &settings) const
{
    // A last packet shorter than the packet size gets no wait; a full one does, even at the end of
    // the data.
    if (!settings.packetDelayEnabled || packetBytes < mPacketSize)
        return std::nullopt;
    return withTransmitTime(settings.packetDelay, packetBytes, symbolTime);
}

qsizetype TxPacer::bytesLeftAfterPacket(qsizetype i) const
{
    return qMax<qsizetype>(0, mCount - qsizetype(mPacketSize) * (i + 1));
}

qint64 TxPacer::withTransmitTime(qint64 delay, qsizetype chunkBytes, double symbolTime)
{
    // A delay of 500 with 10 bytes at 86.8 µs each gives 1368.
    return qint64(std::trunc(double(delay) + double(chunkBytes) * symbolTime));
}

bool TxPacer::streams(const TxPacingSettings &settings, bool xmitWaitEnable)
{
    return !perCharacter(settings) && !settings.packetDelayEnabled && !xmitWaitEnable;
}

qsizetype TxPacer::packetsReached(qsizetype first, qint64 taken) const
{
    const qsizetype left = qMax<qsizetype>(0, packets() - first);
    if (taken <= 0)
        return 0;
    // With packets of 4, 5 bytes taken reach into 2 packets.
    return qMin<qsizetype>(left, qsizetype((taken + mPacketSize - 1) / mPacketSize));
}

qsizetype TxPacer::endOfPackets(qsizetype first, qsizetype n) const
{
    return qMin<qsizetype>(mCount, (first + n) * qsizetype(mPacketSize));
}

qint64 TxPacer::nextStart(qint64 previousDeadline, qint64 previousDelay, qint64 now)
{
    // A quarter of the delay, at most a millisecond: the gap after a late chunk never shrinks
    // by more than that.
    const qint64 tolerance = qMin<qint64>(previousDelay / 4, 1000);
    // A negative deadline means there is none yet. After a delay of 2000 the tolerance is 500: 300
    // late continues from the deadline, 600 late starts from now.
    if (previousDeadline >= 0 && now >= previousDeadline && now - previousDeadline <= tolerance)
        return previousDeadline;
    return now;
}

QString TxPacer::startText()
{
    return QStringLiteral("Sending...  0%");
}

int TxPacer::characterProgressValue(qsizetype j, qsizetype count)
{
    return perMille(j, count);
}

QString TxPacer::characterProgressText(qsizetype j, qsizetype count)
{
    return QStringLiteral("Sending... %1%").arg(percent(j, count));
}

int TxPacer::packetProgressValue(qsizetype i, qsizetype packets)
{
    return perMille(i + 1, packets);
}

QString TxPacer::packetProgressText(qsizetype i, qsizetype packets)
{
    return QStringLiteral("Sending...  %1%").arg(percent(i + 1, packets));
}
