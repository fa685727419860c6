/*
 * Translates between the protocol's one-byte codes and their names, in both directions, from a
 * single table. Name looks a code up by key, and Code searches the same rows by value, so a row
 * added once serves both.
 */
#include "servers/OPCodes.h"

#include <QHash>

namespace OPCodes {

namespace {

// clang-format off
const QHash<int, QString> &table()
{
    // Built on the first call and kept from then on. The keys are int but have to stay within 0 to
    // 255, since Code narrows them to a byte. The rows from 251 to 255 repeat the ACK constants of
    // the header, so the two have to be changed together.
    static const QHash<int, QString> codes = {
        {0, "OP_PING"}, {1, "OP_LAST_SOCKET_ERROR"},
        {20, "OP_NEW_WINDOW"}, {21, "OP_LOAD_SETTING"}, {22, "OP_SAVE_SETTING"},
        {23, "OP_GET_WINDOW_COUNT"}, {24, "OP_GET_WINDOW_ID"}, {25, "OP_GET_WINDOW_ID_FROM_NAME"},
        {26, "OP_GET_WINDOW_NAME"}, {27, "OP_INDEX_OF_WINDOW_ID"}, {28, "OP_CLOSE_WINDOW"},
        {29, "OP_QUIT"}, {30, "OP_VERSION"}, {31, "OP_SHOW_WINDOW"}, {32, "OP_PRINT"},
        {33, "OP_GET_FRONTMOST_WINDOW"}, {34, "OP_PAUSE_DISPLAY"}, {35, "OP_SET_FRONTMOST_WINDOW"},
        {40, "OP_CONNECT"}, {41, "OP_DISCONNECT"}, {42, "OP_IS_CONNECTED"}, {43, "OP_LAST_ERROR"},
        {50, "OP_WRITE"}, {51, "OP_WRITE_LINE"}, {52, "OP_WRITE_HEX"},
        {53, "OP_BYTES_LEFT_TO_SEND"}, {54, "OP_POLL"}, {55, "OP_READ"}, {56, "OP_READ_ALL"},
        {57, "OP_READ_HEX"}, {58, "OP_READ_ALL_HEX"}, {59, "OP_BYTES_AVAILABLE"},
        {60, "OP_LOOK_AHEAD"}, {61, "OP_LOOK_AHEAD_HEX"}, {62, "OP_CLEAR_BUFFER"},
        {63, "OP_RECEIVE"},
        {70, "OP_SEND_BREAK"}, {71, "OP_FLUSH_PORT"}, {72, "OP_RESET_PORT"}, {73, "OP_GET_DTR"},
        {74, "OP_SET_DTR"}, {75, "OP_GET_RTS"}, {76, "OP_SET_RTS"}, {77, "OP_GET_CTS"},
        {78, "OP_GET_DSR"}, {79, "OP_GET_DCD"}, {80, "OP_GET_RI"}, {81, "OP_SET_BREAK"},
        {82, "OP_GET_BREAK"},
        {90, "OP_SEND_TEXTFILE"}, {91, "OP_CAPTURE_START"}, {92, "OP_CAPTURE_PAUSE"},
        {93, "OP_CAPTURE_RESUME"}, {94, "OP_CAPTURE_STOP"}, {95, "OP_CAPTURE_APPEND"},
        {100, "OP_RESCAN_SERIALPORTS"}, {101, "OP_GET_SERIALPORT_COUNT"},
        {102, "OP_GET_SERIALPORT_NAME"}, {103, "OP_GET_CURRENT_SERIALPORT"},
        {104, "OP_SET_CURRENT_SERIALPORT"},
        {110, "OP_GET_PARAMETER"}, {111, "OP_SET_PARAMETER"}, {112, "OP_GET_ALL_PARAMETERS"},
        {120, "OP_DISPLAY_ON"}, {121, "OP_DISPLAY_OFF"}, {122, "OP_DISPLAY_CLEAR"},
        {123, "OP_DISPLAY_APPEND"},
        {130, "OP_SEND_FILES"}, {131, "OP_RECEIVE_FILES"}, {132, "OP_FILE_TRANSFER_STATUS"},
        {251, "ACK_OFFLINE"}, {252, "ACK_TIMEOUT"}, {253, "ACK_BAD_ARGUMENT"},
        {254, "ACK_BAD_OPCODE"}, {255, "ACK_SUCCESS"},
    };
    return codes;
}
// clang-format on

} // namespace

QString Name(quint8 code)
{
    // The lookup adds no row for an unknown code: 2 gives "Unknown OP Code: 2".
    return table().value(code, QStringLiteral("Unknown OP Code: ") + QString::number(code));
}

quint8 Code(const QString &name)
{
    // A hash has no fixed order, which does not matter while each name stands in one row. Letter
    // case counts here, unlike in the HTTP commands.
    for (auto it = table().cbegin(); it != table().cend(); ++it) {
        if (it.value() == name)
            return quint8(it.key());
    }
    // This is also the code of OP_PING, so 0 alone does not tell a caller that the name was
    // unknown.
    return 0;
}

} // namespace OPCodes
