/*
 * Reports a transfer to its watchers: byte counts, log lines and snapshots go to whichever hooks
 * are set. Each snapshot is built afresh from the current fields, its last message taken from the
 * log. decide() ends the snapshots, so a later status cannot replace the result.
 */
#include "transfer/ModemState.h"

#include <map>

void ModemState::postCount(const QString &key, qint64 bytes)
{
    // The count hook wins over the dictionary, and takes any key but TXbytes as not transmitted.
    if (count)
        count(key == QLatin1String("TXbytes"), bytes);
    else if (post)
        post(QVariantMap{{key, bytes}});
}

void ModemState::AddLog(const QString &line)
{
    std::lock_guard<std::mutex> lock(m_logLock);
    Log.append(line);
}

QStringList ModemState::logLines() const
{
    std::lock_guard<std::mutex> lock(m_logLock);
    return Log;
}

bool ModemState::decide(qint64 status)
{
    if (m_decided)
        return false;
    Status = status;
    // Must come before m_decided is set: after that postSnapshot() posts nothing, and the final
    // status would never go out.
    postSnapshot();
    m_decided = true;
    if (onDecided)
        onDecided();
    return true;
}

QVariantMap ModemState::GetSnapshot() const
{
    return QVariantMap{
        {QStringLiteral("Mode"), mMode},
        {QStringLiteral("Task"), mTask},
        {QStringLiteral("Status"), Status.load()},
        {QStringLiteral("CurFileName"), mFilename},
        {QStringLiteral("CurFileSize"), mFileSize},
        {QStringLiteral("CurFileNo"), mFileNo},
        {QStringLiteral("CRCmode"), crc_mode},
        {QStringLiteral("CurPacketSize"), mpSize},
        {QStringLiteral("PacketSize"), packet_size},
        {QStringLiteral("TotalPackets"), total_packets},
        {QStringLiteral("SuccessCount"), success_count},
        {QStringLiteral("NumFiles"), numFiles},
        {QStringLiteral("ErrorCount"), error_count},
        {QStringLiteral("LastMsg"), Log.isEmpty() ? QString() : Log.constLast()},
        {QStringLiteral("FilePackets"), filePackets()},
        {QStringLiteral("EndUnconfirmed"), endUnconfirmed},
        {QStringLiteral("KeptFiles"), keptFiles},
    };
}

qint64 ModemState::filePackets() const
{
    if (dataBlockSize <= 0 || mFileSize <= 0)
        return 0;
    // Padding can carry fileBytesDone past the file's size, hence the floor of 0. With 5000 bytes,
    // 3072 done in blocks of 1024 and total_packets 3, the 1928 left round up to 2 blocks: 5 in
    // all.
    const qint64 left = qMax<qint64>(0, mFileSize - fileBytesDone);
    return total_packets + (left + dataBlockSize - 1) / dataBlockSize;
}

int ModemState::blockSize(int mode)
{
    static const int sizes[] = {128, 128, 1024, 1024, 1024};
    return mode >= 0 && mode < 5 ? sizes[mode] : 0;
}

QString ModemState::LookupCode(int byte)
{
    static const std::map<int, const char *> names = {
        {-1, "TIMEOUT"}, {0x00, "NUL"}, {0x01, "SOH"}, {0x02, "STX"}, {0x04, "EOT"}, {0x06, "ACK"},
        {0x10, "DLE"},   {0x15, "NAK"}, {0x18, "CAN"}, {0x1A, "EOF"}, {0x43, "CRC"}};
    if (const auto name = names.find(byte); name != names.end())
        return QString::fromLatin1(name->second);
    // Only the digits are upper-cased: 10 gives 0x0A.
    return QStringLiteral("0x") +
           QStringLiteral("%1").arg(byte & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}
