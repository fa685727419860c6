#pragma once

#include <QHostAddress>
#include <QList>

#include <optional>

namespace Platform {

// One end of a TCP connection.
struct TcpEnd
{
    QHostAddress address;
    quint16 port = 0;
};

// A TCP socket of this machine as the kernel describes it.
struct TcpSocketRecord
{
    TcpEnd local;
    TcpEnd remote;
    int state = 0; // the kernel's TCP state: 1 established ... 6 time-wait, 10 listen
    uint uid = 0;
    quint64 inode = 0;
};

// Tells who owns the socket at the other end of one of our TCP connections, when that socket
// lives on this machine: the kernel is asked (sock_diag) for the one socket whose local end is
// the peer's and whose remote end is ours, so the cost does not grow with the number of sockets.
// Nothing for a peer on another host, and nothing for a socket the peer has already closed (the
// kernel no longer names its owner).
class SocketOwner
{
public:
    SocketOwner();
    ~SocketOwner();
    SocketOwner(const SocketOwner &) = delete;
    SocketOwner &operator=(const SocketOwner &) = delete;

    std::optional<uint> peerOwner(const TcpEnd &peer, const TcpEnd &ours);

private:
    QList<TcpSocketRecord> ask(int family, const TcpEnd &local, const TcpEnd &remote);
    bool openChannel();

    int mChannel = -1; // the netlink socket the questions go over
    quint32 mSequence = 0;
};

// The owner, as above, among sockets the kernel described. Ends match exactly: an address only
// in its own family, but for the IPv4-mapped IPv6 form, which is the IPv4 address itself
// (::1 is not 127.0.0.1: another user may bind one beside our socket on the other).
std::optional<uint> tcpOwnerAmong(const QList<TcpSocketRecord> &sockets, const TcpEnd &local,
                                  const TcpEnd &remote);

} // namespace Platform
