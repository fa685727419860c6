/*
 * Listens on port 0, notes the kernel's choice and closes again.
 */
#include "FreePort.h"

#include <QHostAddress>
#include <QTcpServer>

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
