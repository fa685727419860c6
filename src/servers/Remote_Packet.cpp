/*
 * Builds a message's wire bytes and picks an identifier for packets created without one.
 */
#include "servers/Remote_Packet.h"

#include <QElapsedTimer>

namespace {

quint8 freshPacketId()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // 300 microseconds after the clock started gives 45. Packets made within the same microsecond
    // share an identifier.
    return quint8((clock.nsecsElapsed() / 1000) % 255);
}

} // namespace

Remote_Packet::Remote_Packet()
    : PacketID(freshPacketId())
{}

Remote_Packet::Remote_Packet(quint8 packetId)
    : PacketID(packetId)
{}

QByteArray Remote_Packet::frame() const
{
    const qsizetype length = qMin<qsizetype>(Data.size(), maxData);
    QByteArray bytes;
    bytes.reserve(headerSize + length);
    bytes.append(startByte);
    // 300 data bytes (0x012C) are written as 0x2C, then 0x01.
    bytes.append(char(length & 0xFF));
    bytes.append(char((length >> 8) & 0xFF));
    bytes.append(char(PacketID));
    bytes.append(char(OPCode));
    bytes.append(char(TerminalID));
    bytes.append(Data.constData(), length);
    return bytes;
}
