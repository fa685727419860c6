/*
 * Sets up both ends of a local TCP line: a DataConnection that listens, and a plain blocking
 * socket that connects to the port the first one returned.
 */
#include "LoopbackLine.h"

#include "FreePort.h"

#include "connection/DataConnection.h"

#include <QHostAddress>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

quint16 listenOnLoopback(DataConnection &connection)
{
    const quint16 port = freePort();
    connection.setConnectionType(DataConnection::TCP);
    connection.setTCPisServer(true);
    connection.setTCPListenAddress(QHostAddress::LocalHost);
    connection.setTCPPort(port);
    // Check for 0 before passing the result on to connectToLoopback().
    return connection.Connect() ? port : 0;
}

int connectToLoopback(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port and address go in network byte order: 8080, or 0x1F90, is stored as the bytes 1F 90.
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The caller owns the descriptor and has to close it.
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return fd;
    ::close(fd);
    return -1;
}
