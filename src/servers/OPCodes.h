#pragma once

#include <QString>

// The remote-control protocol's opcodes (requests) and acknowledgement codes (answers).
namespace OPCodes {

// "Unknown OP Code: " and the code for a code that is in no table row.
QString Name(quint8 code);
// 0 for a name that is in no table row.
quint8 Code(const QString &name);

constexpr quint8 ACK_OFFLINE = 251;
constexpr quint8 ACK_TIMEOUT = 252;
constexpr quint8 ACK_BAD_ARGUMENT = 253;
constexpr quint8 ACK_BAD_OPCODE = 254;
constexpr quint8 ACK_SUCCESS = 255;

} // namespace OPCodes
