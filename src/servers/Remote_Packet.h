#pragma once

#include <QByteArray>

// One message of the remote-control protocol, a request or an answer. On the wire it is one
// frame: the start byte 0x1F, the data length (16 bits, little-endian), the packet identifier,
// the opcode and the window identifier, then the data.
class Remote_Packet
{
public:
    static constexpr char startByte = 0x1F;
    static constexpr int headerSize = 6;
    static constexpr int maxData = 65535;

    // A fresh packet identifier, 0 to 254, from the microsecond clock.
    Remote_Packet();
    // An answer carries its request's identifier.
    explicit Remote_Packet(quint8 packetId);

    QByteArray Data;
    quint8 OPCode = 0;
    quint8 PacketID = 0;
    quint8 TerminalID = 255;

    // The frame of the packet. Data is never longer than a frame carries: what the dispatcher
    // answers is cut to fit before, and anything longer here is cut at 65,535 bytes.
    QByteArray frame() const;
};
