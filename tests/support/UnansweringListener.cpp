/*
 * Listens on loopback without accepting, then fills the short queue with its own connects, which
 * stay open until destruction.
 */
#include "UnansweringListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

UnansweringListener::UnansweringListener()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero from the initialiser, so the system picks a free one and getsockname
    // reads it back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(m_listener, 0);
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(address.sin_port);
    for (int &filler : m_fillers) {
        // Non-blocking, since a connect that finds the queue full would otherwise hang here.
        filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
    }
    ::usleep(50000);
}

UnansweringListener::~UnansweringListener()
{
    for (int filler : m_fillers)
        ::close(filler);
    ::close(m_listener);
}
