/*
 * Runs a remote request from a fixed table: the opcode's name finds a row, and the row says which
 * checks apply, how the data splits into arguments and which engine operation to run. Answer()
 * goes through the steps in order: look up, convert the arguments, refuse or call, then cut the
 * text to one frame. Checks and conversions come before the engine call, so a refused request does
 * not run its operation. Nothing is kept here between requests.
 */
#include "servers/RemoteDispatcher.h"

#include "automation/ScriptEngine.h"
#include "automation/ScriptOperation.h"
#include "servers/OPCodes.h"

#include <QList>

namespace RemoteDispatcher {

namespace {

// How a row's arguments stand in the request's data.
enum class Layout { None, Whole, Pair };

// The two flags are independent: OP_LOAD_SETTING needs data but no window, OP_CLOSE_WINDOW a
// window but no data. A row with a null operation is answered before either flag is looked at.
struct Row
{
    const char *opcode;
    bool window;   // TerminalID must name a registered window
    bool required; // the data must not be empty
    Layout layout;
    const char *operation; // the ScriptEngine operation, or nullptr for the protocol's own
};

constexpr Layout N = Layout::None;
constexpr Layout W = Layout::Whole;
constexpr Layout P = Layout::Pair;

// clang-format off
const QList<Row> rows = {
    {"OP_PING", false, false, N, nullptr},
    {"OP_LAST_SOCKET_ERROR", false, false, N, nullptr},
    {"OP_NEW_WINDOW", false, false, N, "NewWindow"},
    {"OP_LOAD_SETTING", false, true, W, "LoadSetting"},
    {"OP_SAVE_SETTING", true, true, W, "SaveSetting"},
    {"OP_GET_WINDOW_COUNT", false, false, N, "WindowCount"},
    {"OP_GET_WINDOW_ID", false, true, W, "WindowID"},
    {"OP_GET_WINDOW_ID_FROM_NAME", false, true, W, "WindowIDfromName"},
    {"OP_GET_WINDOW_NAME", false, true, W, "WindowName"},
    {"OP_INDEX_OF_WINDOW_ID", true, false, N, "IndexOfWindowID"},
    {"OP_CLOSE_WINDOW", true, false, N, "CloseWindow"},
    {"OP_QUIT", false, false, N, "Quit"},
    {"OP_VERSION", false, false, N, "BrenvaleVersion"},
    {"OP_SHOW_WINDOW", true, false, N, "ShowWindow"},
    {"OP_PRINT", true, false, N, "Print"},
    {"OP_GET_FRONTMOST_WINDOW", false, false, N, "GetFrontmostWindow"},
    {"OP_PAUSE_DISPLAY", true, false, W, "PauseDisplay"},
    {"OP_SET_FRONTMOST_WINDOW", true, false, W, "SetFrontmostWindow"},
    {"OP_CONNECT", true, false, N, "Connect"},
    {"OP_DISCONNECT", true, false, N, "Disconnect"},
    {"OP_IS_CONNECTED", true, false, N, "IsConnected"},
    {"OP_LAST_ERROR", true, false, N, "LastSerialError"},
    {"OP_WRITE", true, false, W, "Write"},
    {"OP_WRITE_LINE", true, false, W, "WriteLine"},
    {"OP_WRITE_HEX", true, false, W, "WriteHex"},
    {"OP_BYTES_LEFT_TO_SEND", true, false, N, "BytesLeftToSend"},
    {"OP_POLL", true, false, N, "Poll"},
    {"OP_READ", true, false, W, "Read"},
    {"OP_READ_ALL", true, false, N, "ReadAll"},
    {"OP_READ_HEX", true, false, W, "ReadHex"},
    {"OP_READ_ALL_HEX", true, false, N, "ReadAllHex"},
    {"OP_BYTES_AVAILABLE", true, false, N, "BytesAvailable"},
    {"OP_LOOK_AHEAD", true, false, N, "LookAhead"},
    {"OP_LOOK_AHEAD_HEX", true, false, N, "LookAheadHex"},
    {"OP_CLEAR_BUFFER", true, false, N, "ClearBuffer"},
    {"OP_RECEIVE", true, false, W, "Receive"},
    {"OP_SEND_BREAK", true, false, N, "SendBreak"},
    {"OP_FLUSH_PORT", true, false, N, "FlushPort"},
    {"OP_RESET_PORT", true, false, N, "ResetPort"},
    {"OP_GET_DTR", true, false, N, "GetDTR"},
    {"OP_SET_DTR", true, false, W, "SetDTR"},
    {"OP_GET_RTS", true, false, N, "GetRTS"},
    {"OP_SET_RTS", true, false, W, "SetRTS"},
    {"OP_GET_CTS", true, false, N, "GetCTS"},
    {"OP_GET_DSR", true, false, N, "GetDSR"},
    {"OP_GET_DCD", true, false, N, "GetDCD"},
    {"OP_GET_RI", true, false, N, "GetRI"},
    {"OP_SET_BREAK", true, false, W, "SetBreak"},
    {"OP_GET_BREAK", true, false, N, "GetBreak"},
    {"OP_SEND_TEXTFILE", true, true, W, "SendTextFile"},
    {"OP_CAPTURE_START", true, true, W, "CaptureStart"},
    {"OP_CAPTURE_PAUSE", true, false, N, "CapturePause"},
    {"OP_CAPTURE_RESUME", true, false, N, "CaptureResume"},
    {"OP_CAPTURE_STOP", true, false, N, "CaptureStop"},
    {"OP_CAPTURE_APPEND", true, true, W, "CaptureAppend"},
    {"OP_RESCAN_SERIALPORTS", false, false, N, "RescanSerialPorts"},
    {"OP_GET_SERIALPORT_COUNT", false, false, N, "SerialPortCount"},
    {"OP_GET_SERIALPORT_NAME", false, true, W, "SerialPortName"},
    {"OP_GET_CURRENT_SERIALPORT", true, false, N, "GetCurrentSerialPort"},
    {"OP_SET_CURRENT_SERIALPORT", true, true, W, "SetCurrentSerialPort"},
    {"OP_GET_PARAMETER", true, true, W, "GetParameter"},
    {"OP_SET_PARAMETER", true, true, P, "SetParameter"},
    {"OP_GET_ALL_PARAMETERS", true, false, N, "GetAllParameters"},
    {"OP_DISPLAY_ON", true, false, N, "DisplayOn"},
    {"OP_DISPLAY_OFF", true, false, N, "DisplayOff"},
    {"OP_DISPLAY_CLEAR", true, false, N, "DisplayClear"},
    {"OP_DISPLAY_APPEND", true, false, W, "DisplayAppend"},
    {"OP_SEND_FILES", true, true, P, "SendFiles"},
    {"OP_RECEIVE_FILES", true, true, P, "ReceiveFiles"},
    {"OP_FILE_TRANSFER_STATUS", true, false, N, "FileTransferStatus"},
};
// clang-format on

const Row *rowFor(const QString &name)
{
    // The comparison is exact, case included, so a row is reached only when its opcode is spelled
    // as OPCodes::Name() gives it.
    for (const Row &row : rows) {
        if (name == QLatin1String(row.opcode))
            return &row;
    }
    return nullptr;
}

std::optional<QList<QByteArray>> fieldsOf(const Row &row, const QByteArray &data)
{
    switch (row.layout) {
    case Layout::None:
        // Data sent with such a request is ignored, not refused.
        return QList<QByteArray>();
    case Layout::Whole:
        // The bytes go on untrimmed, and empty data still makes one field, an empty one.
        return QList<QByteArray>{data};
    case Layout::Pair: {
        const QList<QByteArray> pair = data.split('\0');
        // Exactly one zero byte must separate the halves: without it the split gives one piece,
        // and a further zero byte at the end gives three, and both are refused. Blanks are trimmed
        // only afterwards, so a half may still come out empty.
        if (pair.size() != 2)
            return std::nullopt;
        return QList<QByteArray>{pair.at(0).trimmed(), pair.at(1).trimmed()};
    }
    }
    return std::nullopt;
}

// The arguments of the operation, the window identifier first; nothing when one is unusable.
std::optional<QList<ScriptValue>> argumentsOf(const ScriptOperation &operation, const Row &row,
                                              const Remote_Packet &request)
{
    const auto fields = fieldsOf(row, request.Data);
    if (!fields)
        return std::nullopt;
    QList<ScriptValue> values;
    // Counts the data fields used so far; an Id takes none. With an Id and two more arguments, the
    // data 'speed', a zero byte and ' 9600' give the TerminalID, then 'speed' and '9600', each
    // converted to its kind.
    qsizetype field = 0;
    for (ScriptArg kind : operation.args) {
        if (kind == ScriptArg::Id) {
            values.append(qint64(request.TerminalID));
            continue;
        }
        // Past the last field value() gives an empty array, so an argument the data lacks is
        // judged by fromText() as empty text. Fields beyond the operation's arguments are not
        // looked at.
        const auto value = ScriptOperations::fromText(kind, fields->value(field++));
        if (!value)
            return std::nullopt;
        values.append(*value);
    }
    return values;
}

// What removes data takes no more than one answer carries; the rest stays for the next read.
ScriptValue callFitting(const ScriptOperation &operation, ScriptEngine &engine,
                        QList<ScriptValue> values)
{
    const QString &name = operation.name;
    // The first value is known to hold a number only when the operation takes a window; std::get
    // would throw on another type.
    const qint64 id = operation.takesWindow() ? std::get<qint64>(values.first()) : 0;
    // The count follows the window identifier, hence index 1, and is only ever lowered. ReadAll
    // and ReadHex's counterpart for all data have no count, so when more is waiting than fits they
    // become a counted read. The limit must be set before the call: cutting the text afterwards
    // would lose bytes already taken out.
    if (name == QLatin1String("Read"))
        values[1] = qMin(std::get<qint64>(values[1]), maxRawBytes);
    else if (name == QLatin1String("ReadHex"))
        values[1] = qMin(std::get<qint64>(values[1]), maxHexBytes);
    else if (name == QLatin1String("ReadAll") && engine.BytesAvailable(id) > maxRawBytes)
        return engine.Read(id, maxRawBytes);
    else if (name == QLatin1String("ReadAllHex") && engine.BytesAvailable(id) > maxHexBytes)
        return engine.ReadHex(id, maxHexBytes);
    return operation.call(engine, values);
}

// Copies of data are cut to what one frame carries; hex text at a whole byte.
QByteArray fitted(const ScriptOperation &operation, const ScriptValue &result)
{
    const QByteArray text = ScriptOperations::resultText(result);
    // The last byte has no blank after it, so n bytes take 3n - 1 characters. If a frame held 10
    // characters, maxHexBytes would be (10 + 1) / 3 = 3 and the cut would fall at 8, just after
    // the third byte's second digit.
    if (operation.name == QLatin1String("LookAheadHex"))
        return text.left(maxHexBytes * 3 - 1);
    return text.left(Remote_Packet::maxData);
}

} // namespace

QString Operation(const Remote_Packet &request)
{
    // Only the table is consulted, not the window or the data, so a request that Answer() refuses
    // for its arguments still has an operation name here.
    const Row *row = rowFor(OPCodes::Name(request.OPCode));
    return row && row->operation ? QLatin1String(row->operation) : QString();
}

Remote_Packet Answer(const Remote_Packet &request, ScriptEngine &engine, int lastSocketError)
{
    Remote_Packet answer(request.PacketID);
    answer.OPCode = OPCodes::ACK_SUCCESS;
    const Row *row = rowFor(OPCodes::Name(request.OPCode));
    if (!row) {
        answer.OPCode = OPCodes::ACK_BAD_OPCODE;
        return answer;
    }
    // The protocol's own requests end here without touching the engine: a ping gets a bare
    // success, the other the error code handed in, as decimal text.
    if (!row->operation) {
        if (request.OPCode == OPCodes::Code(QStringLiteral("OP_LAST_SOCKET_ERROR")))
            answer.Data = QByteArray::number(lastSocketError);
        return answer;
    }
    // The result is dereferenced at once, so an operation name in the table must be one that
    // ScriptOperations knows.
    const ScriptOperation &operation = *ScriptOperations::find(QLatin1String(row->operation));
    const bool windowMissing = row->window && !ScriptEngine::terminal(request.TerminalID);
    const auto values = argumentsOf(operation, *row, request);
    // A missing window, empty required data and an unusable argument share one code, so the client
    // cannot tell them apart. Testing values here is also what allows it to be dereferenced below.
    if (windowMissing || (row->required && request.Data.isEmpty()) || !values) {
        answer.OPCode = OPCodes::ACK_BAD_ARGUMENT;
        return answer;
    }
    answer.Data = fitted(operation, callFitting(operation, engine, *values));
    return answer;
}

} // namespace RemoteDispatcher
