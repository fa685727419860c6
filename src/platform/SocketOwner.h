#pragma once

#include <QByteArray>
#include <QHostAddress>

#include <optional>

namespace Platform {

// One end of a TCP connection.
struct TcpEnd
{
    QHostAddress address;
    quint16 port = 0;
};

// The user who owns the socket at the other end of one of our TCP connections, when that socket
// lives on this machine: the kernel's socket tables (/proc/net/tcp and tcp6) list it with the
// peer's end as its local end and ours as its remote end. Nothing for a peer on another host, and
// nothing for a socket the peer has already closed (the table no longer names its owner).
std::optional<uint> tcpPeerOwner(const TcpEnd &peer, const TcpEnd &ours);

// The owner, as above, from the text of one socket table.
std::optional<uint> tcpOwnerInTable(const QByteArray &table, const TcpEnd &local,
                                    const TcpEnd &remote);

} // namespace Platform
