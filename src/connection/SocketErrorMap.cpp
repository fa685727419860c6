#include "connection/SocketErrorMap.h"

#include <array>

namespace {

struct SocketErrorRow
{
    QAbstractSocket::SocketError error;
    int code;
};

using E = QAbstractSocket::SocketError;

// 102 must stay the code of a remote close: automatic reconnect keys on it (and on 64).
// Negative codes are network-stack codes whose texts need no row of their own.
constexpr std::array<SocketErrorRow, 24> Rows{{
    {E::ConnectionRefusedError, 22},
    {E::RemoteHostClosedError, 102},
    {E::HostNotFoundError, 103},
    {E::SocketAccessError, 107},
    {E::SocketResourceError, 108},
    {E::SocketTimeoutError, -3259},
    {E::DatagramTooLargeError, -3159},
    {E::NetworkError, 64},
    {E::AddressInUseError, 105},
    {E::SocketAddressNotAvailableError, -3248},
    {E::UnsupportedSocketOperationError, -3167},
    {E::UnfinishedSocketOperationError, 106},
    {E::ProxyAuthenticationRequiredError, 101},
    {E::SslHandshakeFailedError, 101},
    {E::ProxyConnectionRefusedError, 22},
    {E::ProxyConnectionClosedError, 102},
    {E::ProxyConnectionTimeoutError, -3259},
    {E::ProxyNotFoundError, 103},
    {E::ProxyProtocolError, -3178},
    {E::OperationError, 106},
    {E::SslInternalError, 101},
    {E::SslInvalidUserDataError, 101},
    {E::TemporaryError, -3210},
    {E::UnknownSocketError, 101},
}};

} // namespace

int socketErrorCode(QAbstractSocket::SocketError error)
{
    for (const SocketErrorRow &row : Rows) {
        if (row.error == error)
            return row.code;
    }
    return 101;
}
