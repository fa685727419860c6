#include "platform/SocketOwner.h"

#include <array>
#include <cstring>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

constexpr int timeWait = 6;
constexpr int listening = 10;
// The kernel answers at once; this only bounds a wait that should never come.
constexpr int answerTimeoutMs = 1000;

// The IPv4-mapped form is the IPv4 address; every other address stays in its own family.
QHostAddress plain(const QHostAddress &address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped && address.protocol() == QAbstractSocket::IPv6Protocol)
        return QHostAddress(v4);
    return address;
}

bool sameEnd(const Platform::TcpEnd &a, const Platform::TcpEnd &b)
{
    return a.port == b.port &&
           plain(a.address).isEqual(plain(b.address), QHostAddress::StrictConversion);
}

// A closed socket waiting out its time is listed as root's, with no inode: its owner is not known
// any more. A listener has no peer: the kernel falls back to one when no connection matches.
bool namesItsOwner(const Platform::TcpSocketRecord &socket)
{
    return socket.state != timeWait && socket.state != listening &&
           !(socket.uid == 0 && socket.inode == 0);
}

using Words = std::array<quint32, 4>;

// The address as the kernel's request holds it, in the given family.
Words diagAddress(const QHostAddress &address, int family)
{
    Words words{};
    const QHostAddress v4 = plain(address);
    if (family == AF_INET) {
        words[0] = htonl(v4.toIPv4Address());
    } else if (v4.protocol() == QAbstractSocket::IPv4Protocol) {
        words[2] = htonl(0xffff);
        words[3] = htonl(v4.toIPv4Address());
    } else {
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(words.data(), bytes.c, sizeof words);
    }
    return words;
}

QHostAddress fromDiag(const quint32 *words, int family)
{
    if (family == AF_INET)
        return QHostAddress(ntohl(words[0]));
    return QHostAddress(reinterpret_cast<const quint8 *>(words));
}

struct DiagRequest
{
    nlmsghdr header;
    inet_diag_req_v2 body;
};

DiagRequest diagRequest(int family, const Platform::TcpEnd &local, const Platform::TcpEnd &remote)
{
    DiagRequest request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.body.sdiag_family = quint8(family);
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = ~0u;
    inet_diag_sockid &id = request.body.id;
    id.idiag_sport = htons(local.port);
    id.idiag_dport = htons(remote.port);
    const Words src = diagAddress(local.address, family);
    const Words dst = diagAddress(remote.address, family);
    std::memcpy(id.idiag_src, src.data(), sizeof id.idiag_src);
    std::memcpy(id.idiag_dst, dst.data(), sizeof id.idiag_dst);
    // Without a cookie the kernel looks the socket up by its ends alone.
    id.idiag_cookie[0] = id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    return request;
}

std::optional<Platform::TcpSocketRecord> recordOf(const nlmsghdr *message)
{
    if (message->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
        message->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
        return std::nullopt;
    const auto *diag = static_cast<const inet_diag_msg *>(NLMSG_DATA(message));
    const int family = diag->idiag_family;
    if (family != AF_INET && family != AF_INET6)
        return std::nullopt;
    Platform::TcpSocketRecord socket;
    socket.local = {fromDiag(diag->id.idiag_src, family), ntohs(diag->id.idiag_sport)};
    socket.remote = {fromDiag(diag->id.idiag_dst, family), ntohs(diag->id.idiag_dport)};
    socket.state = diag->idiag_state;
    socket.uid = diag->idiag_uid;
    socket.inode = diag->idiag_inode;
    return socket;
}

} // namespace

std::optional<uint> Platform::tcpOwnerAmong(const QList<TcpSocketRecord> &sockets,
                                            const TcpEnd &local, const TcpEnd &remote)
{
    for (const TcpSocketRecord &socket : sockets) {
        if (sameEnd(socket.local, local) && sameEnd(socket.remote, remote) && namesItsOwner(socket))
            return socket.uid;
    }
    return std::nullopt;
}

Platform::SocketOwner::SocketOwner() = default;

Platform::SocketOwner::~SocketOwner()
{
    if (mChannel >= 0)
        ::close(mChannel);
}

// An IPv4 connection's socket may be an IPv4 one or an IPv6 one that holds the mapped form.
std::optional<uint> Platform::SocketOwner::peerOwner(const TcpEnd &peer, const TcpEnd &ours)
{
    const bool v4 = plain(peer.address).protocol() == QAbstractSocket::IPv4Protocol;
    if (v4 != (plain(ours.address).protocol() == QAbstractSocket::IPv4Protocol))
        return std::nullopt;
    if (v4) {
        if (const std::optional<uint> owner = tcpOwnerAmong(ask(AF_INET, peer, ours), peer, ours))
            return owner;
    }
    return tcpOwnerAmong(ask(AF_INET6, peer, ours), peer, ours);
}

// The kernel's description of the one socket with these ends, if it has one. The channel stays
// open for the next question: opening one costs more than the question.
QList<Platform::TcpSocketRecord> Platform::SocketOwner::ask(int family, const TcpEnd &local,
                                                            const TcpEnd &remote)
{
    QList<TcpSocketRecord> found;
    if (mChannel < 0 && !openChannel())
        return found;
    DiagRequest request = diagRequest(family, local, remote);
    request.header.nlmsg_seq = ++mSequence;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(mChannel, &request, sizeof request, 0, reinterpret_cast<const sockaddr *>(&kernel),
                 sizeof kernel) != ssize_t(sizeof request))
        return found;
    // An answer to an earlier question that came too late is passed over.
    alignas(nlmsghdr) char answer[8192];
    for (bool answered = false; !answered;) {
        const ssize_t size = ::recv(mChannel, answer, sizeof answer, 0);
        if (size <= 0)
            return found;
        int left = int(size);
        for (auto *message = reinterpret_cast<const nlmsghdr *>(answer); NLMSG_OK(message, left);
             message = NLMSG_NEXT(message, left)) {
            if (message->nlmsg_seq != mSequence)
                continue;
            answered = true;
            if (const std::optional<TcpSocketRecord> socket = recordOf(message))
                found.append(*socket);
        }
    }
    return found;
}

bool Platform::SocketOwner::openChannel()
{
    mChannel = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (mChannel < 0)
        return false;
    const timeval limit{answerTimeoutMs / 1000, (answerTimeoutMs % 1000) * 1000};
    ::setsockopt(mChannel, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return true;
}
