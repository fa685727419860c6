/*
 * Builds and checks the byte fields of XMODEM and YMODEM blocks, with no state but a constant CRC
 * table. makeSendChecksum and verifyChecksum share calcCrc and calcChecksum, so both directions
 * compute the check alike, over the data field without its header. For block 0, makePacket0 lays
 * out the text that parsePacket0 takes apart; the parsed name is still as announced, and
 * safeFileName is the step that reduces it to a plain one.
 */
#include "transfer/ModemBlock.h"

#include <QList>

#include <algorithm>

namespace ModemBlock {

namespace {

constexpr std::array<std::uint16_t, 256> buildCrcTable()
{
    std::array<std::uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        std::uint16_t crc = std::uint16_t(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? std::uint16_t((crc << 1) ^ 0x1021) : std::uint16_t(crc << 1);
        table[std::size_t(i)] = crc;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = buildCrcTable();

} // namespace

const std::array<std::uint16_t, 256> &crcTable()
{
    return kCrcTable;
}

std::uint16_t calcCrc(const QByteArray &data)
{
    std::uint16_t crc = 0;
    for (const char c : data) {
        // The CRC's high byte and the next data byte together pick the entry that stands for eight
        // single-bit steps. From 0, the one byte 01h picks entry 1 and gives 1021h.
        const std::uint8_t index = std::uint8_t((crc >> 8) ^ std::uint8_t(c));
        crc = std::uint16_t((crc << 8) ^ kCrcTable[index]);
    }
    return crc;
}

std::uint8_t calcChecksum(const QByteArray &data)
{
    std::uint8_t sum = 0;
    for (const char c : data)
        sum = std::uint8_t(sum + std::uint8_t(c));
    return sum;
}

QByteArray makeSendHeader(int size, std::uint8_t number)
{
    QByteArray header;
    if (size == 128 || size == 1024)
        header.append(size == 128 ? SOH : STX);
    // Block 1 gives 01h FEh: the two always add up to 255, so a receiver can tell a damaged
    // number.
    return header.append(char(number)).append(char(255 - number));
}

void pad(QByteArray &text, int size, char fill)
{
    if (text.size() < size)
        text.append(size - text.size(), fill);
}

QByteArray makeSendChecksum(bool useCrc, const QByteArray &data)
{
    if (!useCrc)
        return QByteArray(1, char(calcChecksum(data)));
    const std::uint16_t crc = calcCrc(data);
    return QByteArray().append(char(crc >> 8)).append(char(crc & 0xFF));
}

CheckResult verifyChecksum(bool useCrc, QByteArray &block, int dataSize)
{
    const int checkSize = useCrc ? 2 : 1;
    CheckResult result;
    // Taken before the chop below, which shortens block and would make the comparison fail.
    const bool whole = block.size() == dataSize + checkSize;
    // A block shorter than the check field is cut to nothing, and has no check of theirs.
    const QByteArray check = block.right(checkSize);
    block.chop(checkSize);
    if (check.size() == checkSize)
        result.theirs = useCrc
                            ? std::uint16_t((std::uint8_t(check[0]) << 8) | std::uint8_t(check[1]))
                            : std::uint8_t(check[0]);
    result.ours = useCrc ? calcCrc(block) : calcChecksum(block);
    result.ok = whole && result.theirs == result.ours;
    return result;
}

QString checksumFailLine(const CheckResult &result)
{
    return QStringLiteral("recv error: checksum fail (theirs=%1, ours=%2)")
        .arg(QString::number(result.theirs, 16).toUpper(),
             QString::number(result.ours, 16).toUpper());
}

QByteArray makePacket0(const QByteArray &name, qint64 length, qint64 mtime, int packetSize)
{
    QByteArray text;
    if (!name.isEmpty()) {
        text = QByteArray(name).replace(' ', '~') + '\0' + QByteArray::number(length) + ' ' +
               QByteArray::number(mtime, 8) + " 0 0";
        // One byte stays free, so that padding ends even the longest text with a NUL.
        text.truncate(packetSize - 1);
    }
    // A text of 127 bytes still fits 128 with its NUL; one of 128 bytes goes to 1024.
    pad(text, text.size() < 128 ? 128 : 1024, NUL);
    return text;
}

Packet0 parsePacket0(const QByteArray &data)
{
    Packet0 packet;
    const int end = data.indexOf(NUL);
    packet.name = end < 0 ? data : data.left(end);
    if (end < 0)
        return packet;
    const QByteArray field = data.mid(end + 1).split('\0').value(0).split(' ').value(0);
    // Eighteen digits stay below the qint64 limit of about 9.2e18, so the conversion cannot
    // overflow. A sign or any other character makes the length count as absent.
    packet.hasLength =
        !field.isEmpty() && field.size() <= 18 &&
        std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (packet.hasLength)
        packet.length = field.toLongLong();
    return packet;
}

QString safeFileName(const QString &announced)
{
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and keeps the whole name;
    // "a/b.txt" becomes "b.txt" and "a/" becomes empty.
    QString name = announced.mid(announced.lastIndexOf(QLatin1Char('/')) + 1);
    for (QChar &c : name) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

} // namespace ModemBlock
