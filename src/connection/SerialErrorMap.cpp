#include "connection/SerialErrorMap.h"

#include <array>
#include <cerrno>

namespace {

using Op = Platform::SerialPort::Operation;
constexpr int AnyOperation = -1;
constexpr int AnyErrno = -1;

struct SerialErrorRow
{
    int operation;
    int errnoValue;
    int code;
};

// First matching row wins. Codes: 25 no such ioctl, 55 device gone, 100 access denied,
// 101 port not found, 102 invalid options, 103 break, 104 framing error, 995 aborted.
constexpr std::array<SerialErrorRow, 20> Rows{{
    {Op::ReceivedBreak, AnyErrno, 103},
    {Op::ReceivedFramingError, AnyErrno, 104},
    {AnyOperation, ENOTTY, 25},
    {Op::OpenOperation, ENOENT, 101},
    {Op::OpenOperation, ENODEV, 101},
    {Op::OpenOperation, ENXIO, 101},
    {Op::OpenOperation, ENOTDIR, 101},
    {Op::OpenOperation, EISDIR, 101},
    {Op::OpenOperation, EACCES, 100},
    {Op::OpenOperation, EPERM, 100},
    {Op::OpenOperation, EBUSY, 100},
    {Op::OpenOperation, EWOULDBLOCK, 100},
    {Op::SettingsOperation, EINVAL, 102},
    {Op::SettingsOperation, EIO, 55},
    {Op::InputOutputOperation, EIO, 55},
    {Op::InputOutputOperation, ENXIO, 55},
    {Op::InputOutputOperation, ENODEV, 55},
    {Op::LineOperation, EIO, 55},
    {Op::LineOperation, ENXIO, 55},
    {AnyOperation, ECANCELED, 995},
}};

} // namespace

int serialErrorCode(Platform::SerialPort::Operation operation, int errnoValue)
{
    for (const SerialErrorRow &row : Rows) {
        if ((row.operation == AnyOperation || row.operation == int(operation)) &&
            (row.errnoValue == AnyErrno || row.errnoValue == errnoValue))
            return row.code;
    }
    // Other failures keep their errno; the texts show them as "Error <n>".
    return errnoValue;
}
