#pragma once

#include "connection/DataConnection.h"

#include <QString>

// The kind of connection a window's port name chooses: TCP when it begins with "TCP:" or
// "TCPSERVER:", null when it is "NULL", serial otherwise (letter case ignored).
namespace PortNames {

DataConnection::ConnectionTypes connectionType(const QString &portName);

} // namespace PortNames
