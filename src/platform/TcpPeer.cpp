#include "platform/TcpPeer.h"

#include <poll.h>

namespace Platform {

bool tcpPeerHasClosed(qintptr descriptor)
{
    if (descriptor < 0)
        return true;
    // The kernel flags the peer's end of sending at once, ahead of the bytes before it.
    pollfd p{int(descriptor), POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

} // namespace Platform
