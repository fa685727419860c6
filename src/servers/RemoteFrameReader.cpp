/*
 * Collects stream bytes in one buffer and cuts whole frames off its front. feed() appends and lets
 * takeFrame() run until it finds no complete frame; what is left waits for the next read or for
 * timedOut() to drop it.
 */
#include "servers/RemoteFrameReader.h"

namespace {

int dataLength(const QByteArray &bytes)
{
    // Low byte first: 0x2C then 0x01 gives 44 + 256 = 300. The casts keep bytes above 127 from
    // turning negative.
    return quint8(bytes.at(1)) | (quint8(bytes.at(2)) << 8);
}

} // namespace

QList<Remote_Packet> RemoteFrameReader::feed(const QByteArray &bytes, qint64 nowMs)
{
    QList<Remote_Packet> packets;
    if (bytes.isEmpty())
        return packets;
    if (mBuffer.isEmpty()) {
        if (bytes.at(0) != Remote_Packet::startByte)
            return packets;
        mStartedMs = nowMs;
    }
    mBuffer.append(bytes);
    while (takeFrame(packets)) {
        // The next frame's time counts from the read that brought its first bytes.
        mStartedMs = nowMs;
    }
    return packets;
}

bool RemoteFrameReader::takeFrame(QList<Remote_Packet> &packets)
{
    if (mBuffer.isEmpty())
        return false;
    if (mBuffer.at(0) != Remote_Packet::startByte) {
        mBuffer.clear(); // the peer is out of step: nothing here begins a frame
        return false;
    }
    // The length can be read only once its two bytes are there.
    if (mBuffer.size() < 3)
        return false;
    const int length = dataLength(mBuffer);
    if (mBuffer.size() < Remote_Packet::headerSize + length)
        return false;
    Remote_Packet packet(quint8(mBuffer.at(3)));
    packet.OPCode = quint8(mBuffer.at(4));
    packet.TerminalID = quint8(mBuffer.at(5));
    packet.Data = mBuffer.mid(Remote_Packet::headerSize, length);
    mBuffer.remove(0, Remote_Packet::headerSize + length);
    packets.append(packet);
    return true;
}

bool RemoteFrameReader::timedOut(qint64 nowMs)
{
    // The deadline itself is already too late: begun at 5000 with 1000 allowed, a frame expires at
    // 6000.
    if (State() == 0 || nowMs < deadline())
        return false;
    ResetSocket();
    return true;
}
