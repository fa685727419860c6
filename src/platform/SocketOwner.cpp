#include "platform/SocketOwner.h"

#include <QFile>
#include <QList>

#include <array>
#include <cstring>

namespace {

constexpr int timeWait = 6;

// An address as the table prints it: the raw bytes in words of 32 bits, each word as the number
// the machine reads from those bytes, in hexadecimal ("0100007F" is 127.0.0.1 on x86).
std::optional<QHostAddress> tableAddress(QByteArrayView hex)
{
    if (hex.size() != 8 && hex.size() != 32)
        return std::nullopt;
    std::array<quint8, 16> bytes{};
    for (qsizetype word = 0; word * 8 < hex.size(); ++word) {
        bool ok = false;
        const quint32 value = hex.sliced(word * 8, 8).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        std::memcpy(bytes.data() + word * 4, &value, 4);
    }
    if (hex.size() == 8) {
        quint32 v4 = 0;
        for (int i = 0; i < 4; ++i)
            v4 = (v4 << 8) | bytes[size_t(i)];
        return QHostAddress(v4);
    }
    return QHostAddress(bytes.data());
}

std::optional<Platform::TcpEnd> tableEnd(QByteArrayView field)
{
    const qsizetype colon = field.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    bool ok = false;
    const uint port = field.sliced(colon + 1).toUInt(&ok, 16);
    const std::optional<QHostAddress> address = tableAddress(field.first(colon));
    if (!ok || port > 65535 || !address)
        return std::nullopt;
    return Platform::TcpEnd{*address, quint16(port)};
}

bool sameEnd(const Platform::TcpEnd &a, const Platform::TcpEnd &b)
{
    return a.port == b.port && a.address.isEqual(b.address, QHostAddress::TolerantConversion);
}

} // namespace

std::optional<uint> Platform::tcpOwnerInTable(const QByteArray &table, const TcpEnd &local,
                                              const TcpEnd &remote)
{
    const QList<QByteArray> lines = table.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // sl local rem st tx:rx tr:when retrnsmt uid timeout inode ...
        const QList<QByteArray> f = lines.at(i).simplified().split(' ');
        if (f.size() < 10)
            continue;
        const std::optional<TcpEnd> from = tableEnd(f.at(1));
        const std::optional<TcpEnd> to = tableEnd(f.at(2));
        if (!from || !to || !sameEnd(*from, local) || !sameEnd(*to, remote))
            continue;
        bool stateOk = false, uidOk = false, inodeOk = false;
        const int state = f.at(3).toInt(&stateOk, 16);
        const uint uid = f.at(7).toUInt(&uidOk);
        const qulonglong inode = f.at(9).toULongLong(&inodeOk);
        // A closed socket waiting out its time is listed as root's, with no inode: its owner
        // is not known any more.
        if (!stateOk || !uidOk || !inodeOk || state == timeWait || (uid == 0 && inode == 0))
            continue;
        return uid;
    }
    return std::nullopt;
}

std::optional<uint> Platform::tcpPeerOwner(const TcpEnd &peer, const TcpEnd &ours)
{
    for (const char *path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (const std::optional<uint> owner = tcpOwnerInTable(file.readAll(), peer, ours))
            return owner;
    }
    return std::nullopt;
}
