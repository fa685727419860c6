/*
 * Classifies a port name by its text alone: a malformed endpoint after "TCP:" still yields TCP,
 * and "NULL1" falls through to serial.
 */
#include "connection/PortNames.h"

namespace PortNames {

DataConnection::ConnectionTypes connectionType(const QString &portName)
{
    if (portName.startsWith(QLatin1String("TCP:"), Qt::CaseInsensitive) ||
        portName.startsWith(QLatin1String("TCPSERVER:"), Qt::CaseInsensitive))
        return DataConnection::TCP;
    if (portName.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return DataConnection::Null;
    return DataConnection::Serial;
}

} // namespace PortNames
