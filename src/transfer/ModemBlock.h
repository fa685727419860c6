#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

// The bytes of an XMODEM or YMODEM block: control bytes, the three-byte header, padding, the
// one-byte checksum and CRC-16/XMODEM, and the YMODEM header block (block 0).
namespace ModemBlock {

enum ControlByte : char {
    SOH = 0x01,
    STX = 0x02,
    EOT = 0x04,
    ACK = 0x06,
    NAK = 0x15,
    CAN = 0x18,
    CRC = 0x43, // "C"
    SUB = 0x1A,
    NUL = 0x00
};

// Entry i is the CRC-16 (polynomial 1021h, most significant bit first) of the byte i.
const std::array<std::uint16_t, 256> &crcTable();
std::uint16_t calcCrc(const QByteArray &data);
std::uint8_t calcChecksum(const QByteArray &data);

// SOH or STX, the number and its complement; without a start byte for other sizes.
QByteArray makeSendHeader(int size, std::uint8_t number);
// Appends fill until text is size bytes long; never shortens.
void pad(QByteArray &text, int size, char fill);
// Two CRC bytes, high first, or the one checksum byte.
QByteArray makeSendChecksum(bool useCrc, const QByteArray &data);

struct CheckResult
{
    bool ok = false;
    std::uint16_t theirs = 0;
    std::uint16_t ours = 0;
};
// Cuts the check field off block (the data field followed by it) and compares. A block that is
// not exactly dataSize bytes plus its check field fails: a short read is never taken as data.
CheckResult verifyChecksum(bool useCrc, QByteArray &block, int dataSize);
// "recv error: checksum fail (theirs=..., ours=...)"
QString checksumFailLine(const CheckResult &result);

// The data field of block 0: name (blanks as "~"), NUL, length, mtime in octal, "0", "0", padded
// with NUL to 128 bytes, or to 1024 when the text is longer. Cut to packetSize - 1 bytes first.
// An empty name gives the 128 NUL bytes that end a batch.
QByteArray makePacket0(const QByteArray &name, qint64 length, qint64 mtime, int packetSize);

struct Packet0
{
    QByteArray name;        // empty: the block ends the batch
    bool hasLength = false; // a decimal length followed the name
    qint64 length = 0;
};
// The name runs to the first NUL and may hold blanks; the length is the first blank-separated
// field after it. A length that is not a decimal number counts as none.
Packet0 parsePacket0(const QByteArray &data);

// The announced name as a plain name inside the receiving folder: its last path part, control
// characters replaced by "_". Empty when nothing usable is left ("", ".", "..").
QString safeFileName(const QString &announced);

} // namespace ModemBlock
