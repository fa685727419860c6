/*
 * Turns numeric error codes into short texts through three constant hash tables, one per source of
 * codes. Serial codes are looked up in one table only, while socket codes fall through from the
 * socket table to the network stack table. A code found nowhere still gives a text with the number
 * in it, so the result is never empty. The same number can mean different things by source: 100 is
 * "Access Denied" for a serial port and "Error opening Driver" for a socket, so the caller must
 * pick the function that fits.
 */
#include "common/ErrorUtilities.h"

#include <QHash>

namespace ErrorUtilities {

namespace {

using Table = QHash<qint64, const char *>;

// Returns a reference to the one table built on the first call. A lookup calls this twice, once
// for the iterator and once for the end to compare it with, and the two can be compared only
// because they come from the same hash object.
const Table &serialTable()
{
    // Keys must be unique, because a repeated key in the list leaves just one entry. Texts may
    // repeat: 2 and 101 both read "Port Not Found", 5 and 100 both "Access Denied".
    static const Table table = {
        {0, "No Error"},
        {2, "Port Not Found"},
        {5, "Access Denied"},
        {25, "Inappropriate ioctl for device"},
        {55, "Device no longer exists"},
        {100, "Access Denied"},
        {101, "Port Not Found"},
        {102, "Invalid Options"},
        {103, "Break Condition"},
        {104, "Framing Error"},
        {105, "Device not assigned"},
        {995, "Operation aborted"},
        {-99999, "Serial Port is NIL"},
    };
    return table;
}

const Table &socketTable()
{
    // Code 0 is an entry here and in the serial table, but not in the network stack table, so
    // GetOTError(0) gives "OT Error 0" rather than "No Error".
    static const Table table = {
        {0, "No Error"},
        {1, "Download file could not be created"},
        {22, "Connection Refused"},
        {64, "Host is down"},
        {100, "Error opening Driver"},
        {101, "Error Opening Connection"},
        {102, "Connection closed remotely"},
        {103, "Domain of Address not found"},
        {104, "Connection dropped"},
        {105, "Port already in use"},
        {106, "Invalid state"},
        {107, "Invalid Port"},
        {108, "Out of memory"},
    };
    return table;
}

// Result codes of the network stack that older socket layers reported.
const Table &networkStackTable()
{
    // Longer texts are split into adjacent literals that are joined into one, so the blank before
    // a closing quote is what keeps two words apart. The numbers have gaps, such as -3157, and a
    // code in a gap gets the numbered fallback text. -3251, by contrast, is listed and gives
    // "Unknown."
    static const Table table = {
        {-3150, "The protocol address has a wrong format or illegal contents."},
        {-3151, "The protocol options have a wrong format or illegal contents."},
        {-3152, "The user may not negotiate the given address or options."},
        {-3153, "The endpoint reference does not name a valid endpoint."},
        {-3154, "The endpoint could not allocate an address, or a required address was not "
                "supplied."},
        {-3155, "The function was issued in the wrong sequence."},
        {-3156, "The sequence number is invalid, or no call was given when rejecting a "
                "connection request."},
        {-3158, "An asynchronous event has occurred on this endpoint."},
        {-3159, "The amount of client data is outside the bounds that the endpoint allows."},
        {-3160, "The result buffer is too small for the result."},
        {-3161, "Flow control on this asynchronous endpoint refuses data at this time."},
        {-3162, "No data is available on this non-blocking endpoint. A name lookup may also "
                "have found no names."},
        {-3163, "No disconnect indication is available."},
        {-3164, "No unit-data error indication is available on this endpoint."},
        {-3165, "An invalid flag was specified."},
        {-3166, "No orderly-release indication is available on this endpoint."},
        {-3167, "This action is not supported by this endpoint."},
        {-3168, "The endpoint is changing its state. Wait for the event that ends the change "
                "and call again."},
        {-3169, "The structure type is not supported or does not fit the endpoint type."},
        {-3170, "The endpoint name is invalid."},
        {-3171, "The endpoint was bound with a queue length of zero."},
        {-3172, "The address is in use, a connection with the same local and remote address "
                "exists already, or no dynamic address is free."},
        {-3173, "Outstanding connection indications must be accepted or rejected first."},
        {-3174, "The accepting endpoint is of another kind than this one."},
        {-3175, "An alternate accepting endpoint must be bound with a queue length of zero."},
        {-3176, "The accepting endpoint is bound to another address than the listening one."},
        {-3177, "The maximum number of outstanding indications has been reached."},
        {-3178, "An unspecified protocol error occurred."},
        {-3179, "A synchronous call was made outside system-task time."},
        {-3180, "An outstanding call was canceled."},
        {-3201, "Requested information does not exist."},
        {-3204, "An I/O error occurred."},
        {-3205, "No such device or address."},
        {-3208, "The provider or stream reference is invalid."},
        {-3210, "The non-blocking provider would have to block. Try again later."},
        {-3211, "The networking layer ran out of internal memory, typically because of many "
                "unacknowledged asynchronous sends."},
        {-3215, "The device is busy."},
        {-3216, "The port or other entity being registered exists already."},
        {-3221, "The operation or one of its parameters is invalid."},
        {-3234, "The endpoint provider would have to block, and the endpoint is non-blocking."},
        {-3247, "The address is in use."},
        {-3248, "The address is not available, or a multicast address is required."},
        {-3249, "The path to the network is currently unavailable."},
        {-3250, "No path to the network exists."},
        {-3251, "Unknown."},
        {-3252, "Unknown."},
        {-3253, "The connection was reset, possibly for security or authentication reasons."},
        {-3254, "No buffer space is available."},
        {-3255, "Reserved."},
        {-3256, "Reserved."},
        {-3257, "The operation was aborted because the machine is shutting down."},
        {-3258, "Unused error code."},
        {-3259, "The requested operation timed out."},
        {-3260, "The port on the remote host is unreachable. The other side may have refused "
                "the connection."},
        {-3263, "A host address is currently unavailable."},
        {-3264, "A host address cannot be reached."},
        {-3269, "A catastrophic error occurred. The underlying stream may be unusable."},
        {-3270, "A control command timed out instead of completing."},
        {-3271, "There are not enough system resources for the request."},
        {-3279, "The networking library has not been initialised."},
        {-3280, "A port in use was disabled because it was unregistered."},
        {-3281, "The provider was closed."},
        {-3282, "The network stack cannot start because it is configured wrongly."},
        {-3283, "The network settings, such as the current zone, have changed."},
        {-3284, "A port in use was disabled because the configuration was switched."},
        {-3285, "A port in use was disabled because it lost its connection."},
    };
    return table;
}

} // namespace

QString GetSerialError(qint64 code)
{
    const auto found = serialTable().constFind(code);
    // Testing for the end keeps a missing code apart from a stored one; value() with a missing key
    // would give a null pointer and so an empty text.
    if (found != serialTable().constEnd())
        return QString::fromLatin1(found.value());
    // A code outside the table, say 31, becomes "Error 31".
    return QStringLiteral("Error ") + QString::number(code);
}

QString GetSocketError(qint64 code)
{
    const auto found = socketTable().constFind(code);
    // The bytes are read as Latin-1, so table texts have to stay within that set; a UTF-8 accent
    // would come out as two characters.
    if (found != socketTable().constEnd())
        return QString::fromLatin1(found.value());
    // Code 99 is in neither table and ends as "OT Error 99"; -3259 misses the socket table and
    // comes back as the timeout text.
    return GetOTError(code);
}

QString GetOTError(qint64 code)
{
    const auto found = networkStackTable().constFind(code);
    if (found != networkStackTable().constEnd())
        return QString::fromLatin1(found.value());
    return QStringLiteral("OT Error ") + QString::number(code);
}

int networkStackTableSize()
{
    // Counts the entries in the hash, not the lines of the list, so a duplicated key shows as a
    // smaller number.
    return int(networkStackTable().size());
}

} // namespace ErrorUtilities
