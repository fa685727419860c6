/*
 * Checks the two tables that turn a failure into the program's numeric error codes: one takes a
 * serial operation with an errno, the other a Qt socket error. Neither test opens a device or a
 * socket, so the mappings are checked on their own.
 */
#include "connection/SerialErrorMap.h"
#include "connection/SocketErrorMap.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace {

using Op = Platform::SerialPort::Operation;

TEST(SerialErrorMap, MapsFailuresToSerialCodes)
{
    // The operation matters as much as the errno: ENXIO gives 101 when opening but 55 during input
    // or output, and EINVAL gives 102 for settings but passes through unchanged for input or
    // output. A received break or framing error has no errno, hence the 0.
    const struct
    {
        Op op;
        int err;
        int code;
    } cases[] = {
        {Op::OpenOperation, ENOENT, 101},
        {Op::OpenOperation, ENXIO, 101},
        {Op::OpenOperation, EACCES, 100},
        {Op::OpenOperation, EBUSY, 100},
        {Op::OpenOperation, EWOULDBLOCK, 100},
        {Op::OpenOperation, ENOTTY, 25},
        {Op::LineOperation, ENOTTY, 25},
        {Op::SettingsOperation, EINVAL, 102},
        {Op::InputOutputOperation, EIO, 55},
        {Op::InputOutputOperation, ENXIO, 55},
        {Op::LineOperation, EIO, 55},
        {Op::ReceivedBreak, 0, 103},
        {Op::ReceivedFramingError, 0, 104},
        {Op::InputOutputOperation, ECANCELED, 995},
        {Op::InputOutputOperation, EINVAL, EINVAL},
    };
    for (const auto &c : cases)
        EXPECT_EQ(serialErrorCode(c.op, c.err), c.code) << int(c.op) << " errno " << c.err;
}

TEST(SocketErrorMap, MapsQtSocketErrorsToSocketCodes)
{
    using E = QAbstractSocket::SocketError;
    EXPECT_EQ(socketErrorCode(E::RemoteHostClosedError), 102);
    EXPECT_EQ(socketErrorCode(E::ConnectionRefusedError), 22);
    EXPECT_EQ(socketErrorCode(E::HostNotFoundError), 103);
    EXPECT_EQ(socketErrorCode(E::NetworkError), 64);
    EXPECT_EQ(socketErrorCode(E::AddressInUseError), 105);
    EXPECT_EQ(socketErrorCode(E::SocketTimeoutError), -3259);
    EXPECT_EQ(socketErrorCode(E::UnknownSocketError), 101);
    // Every Qt error has a code other than "no error".
    for (int e = int(E::UnknownSocketError); e <= int(E::TemporaryError); ++e)
        EXPECT_NE(socketErrorCode(E(e)), 0) << e;
}

} // namespace
