/*
 * Turns a command name, a window identifier and a list of text arguments into one call on the
 * script engine and the text of its result. One table drives it: Run finds the row, checks the
 * argument count, builds a typed value for each argument the operation declares, then calls the
 * operation. A request it cannot run is answered with ordinary text behind a fixed prefix, not
 * with a separate status. Operation and Commands read the same table, so a new row shows up in all
 * three.
 */
#include "servers/HttpDispatcher.h"

#include "automation/ScriptEngine.h"
#include "automation/ScriptOperation.h"
#include "platform/LocalPath.h"

#include <QList>

namespace HttpDispatcher {

namespace {

// Where an operation's argument after the window identifier comes from.
enum class Source {
    Joined,    // all arguments joined with one blank
    JoinedHex, // all arguments joined with nothing
    First,     // argument 0
    Second     // argument 1
};

// One command. The sources follow the order of the operation's arguments with the window
// identifier left out, one for each, because Run takes them by position. The count needed has to
// cover the highest argument the sources name: SetParameter uses arguments 0 and 1 and so needs 2.
struct Row
{
    const char *command;
    // Differs from the command's name for LastErrorCode, which runs LastSerialError, so operations
    // are looked up by this field.
    const char *operation;
    int needed; // arguments the command needs at least
    QList<Source> sources;
};

using S = Source;

// clang-format off
const QList<Row> rows = {
    {"NewWindow", "NewWindow", 0, {}},
    {"LoadSetting", "LoadSetting", 1, {S::Joined}},
    {"SaveSetting", "SaveSetting", 1, {S::Joined}},
    {"WindowCount", "WindowCount", 0, {}},
    {"WindowID", "WindowID", 1, {S::First}},
    {"WindowIDfromName", "WindowIDfromName", 1, {S::First}},
    {"WindowName", "WindowName", 1, {S::First}},
    {"IndexOfWindowID", "IndexOfWindowID", 0, {}},
    {"CloseWindow", "CloseWindow", 0, {}},
    {"Quit", "Quit", 0, {}},
    {"BrenvaleVersion", "BrenvaleVersion", 0, {}},
    {"ShowWindow", "ShowWindow", 0, {}},
    {"Print", "Print", 0, {}},
    {"GetFrontmostWindow", "GetFrontmostWindow", 0, {}},
    {"SetFrontmostWindow", "SetFrontmostWindow", 1, {S::First}},
    {"PauseDisplay", "PauseDisplay", 1, {S::First}},
    {"Connect", "Connect", 0, {}},
    {"Disconnect", "Disconnect", 0, {}},
    {"IsConnected", "IsConnected", 0, {}},
    {"LastErrorCode", "LastSerialError", 0, {}},
    {"Write", "Write", 1, {S::Joined}},
    {"WriteLine", "WriteLine", 1, {S::Joined}},
    {"WriteHex", "WriteHex", 1, {S::JoinedHex}},
    {"BytesLeftToSend", "BytesLeftToSend", 0, {}},
    {"Poll", "Poll", 0, {}},
    {"Read", "Read", 1, {S::First}},
    {"ReadAll", "ReadAll", 0, {}},
    {"ReadHex", "ReadHex", 1, {S::First}},
    {"ReadAllHex", "ReadAllHex", 0, {}},
    {"BytesAvailable", "BytesAvailable", 0, {}},
    {"LookAhead", "LookAhead", 0, {}},
    {"LookAheadHex", "LookAheadHex", 0, {}},
    {"ClearBuffer", "ClearBuffer", 0, {}},
    {"Receive", "Receive", 1, {S::Joined}},
    {"SendBreak", "SendBreak", 0, {}},
    {"FlushPort", "FlushPort", 0, {}},
    {"ResetPort", "ResetPort", 0, {}},
    {"GetDTR", "GetDTR", 0, {}},
    {"SetDTR", "SetDTR", 1, {S::First}},
    {"GetRTS", "GetRTS", 0, {}},
    {"SetRTS", "SetRTS", 1, {S::First}},
    {"GetCTS", "GetCTS", 0, {}},
    {"GetDSR", "GetDSR", 0, {}},
    {"GetDCD", "GetDCD", 0, {}},
    {"GetRI", "GetRI", 0, {}},
    {"SetBreak", "SetBreak", 1, {S::First}},
    {"GetBreak", "GetBreak", 0, {}},
    {"SendTextFile", "SendTextFile", 1, {S::Joined}},
    {"CaptureStart", "CaptureStart", 1, {S::Joined}},
    {"CaptureAppend", "CaptureAppend", 1, {S::Joined}},
    {"CaptureStop", "CaptureStop", 0, {}},
    {"CapturePause", "CapturePause", 0, {}},
    {"CaptureResume", "CaptureResume", 0, {}},
    {"RescanSerialPorts", "RescanSerialPorts", 0, {}},
    {"SerialPortCount", "SerialPortCount", 0, {}},
    {"SerialPortName", "SerialPortName", 1, {S::First}},
    {"GetCurrentSerialPort", "GetCurrentSerialPort", 0, {}},
    {"SetCurrentSerialPort", "SetCurrentSerialPort", 1, {S::First}},
    {"GetParameter", "GetParameter", 1, {S::First}},
    {"SetParameter", "SetParameter", 2, {S::First, S::Second}},
    {"GetAllParameters", "GetAllParameters", 0, {}},
    {"DisplayOn", "DisplayOn", 0, {}},
    {"DisplayOff", "DisplayOff", 0, {}},
    {"DisplayClear", "DisplayClear", 0, {}},
    {"DisplayAppend", "DisplayAppend", 1, {S::Joined}},
    {"SendFiles", "SendFiles", 2, {S::First, S::Second}},
    {"ReceiveFiles", "ReceiveFiles", 2, {S::First, S::Second}},
    {"FileTransferStatus", "FileTransferStatus", 0, {}},
};
// clang-format on

const Row *rowFor(const QString &command)
{
    // Letter case does not count: "writeline" finds WriteLine. The pointer returned leads into the
    // constant table, so the caller does not own it.
    for (const Row &row : rows) {
        if (command.compare(QLatin1String(row.command), Qt::CaseInsensitive) == 0)
            return &row;
    }
    return nullptr;
}

// Joined puts a text of several words together again: "hello" and "world" give "hello world".
// JoinedHex turns "41" and "42" into "4142".
QString sourceText(Source source, const QStringList &arguments)
{
    switch (source) {
    case Source::Joined:
        return arguments.join(QLatin1Char(' '));
    case Source::JoinedHex:
        return arguments.join(QString());
    case Source::First:
        return arguments.value(0);
    case Source::Second:
        return arguments.value(1);
    }
    return QString();
}

QString incorrect(const QString &command)
{
    return QStringLiteral("*#*#*#Incorrect number of arguments for command ") + command;
}

} // namespace

QString Operation(const QString &command)
{
    const Row *row = rowFor(command);
    return row ? QLatin1String(row->operation) : QString();
}

QStringList Commands()
{
    QStringList commands;
    for (const Row &row : rows)
        commands << QLatin1String(row.command);
    return commands;
}

QString Run(ScriptEngine &engine, const QString &command, qint64 id, const QStringList &arguments)
{
    const Row *row = rowFor(command);
    if (!row)
        return QStringLiteral("*#*#*#Invalid Command: ") + command;
    // ReadHex without a count reads everything. This stands before the count check, which would
    // refuse it because its row needs one argument. The name compared is the table's, so the
    // caller's letter case does not matter.
    if (row->command == QLatin1String("ReadHex") && arguments.isEmpty())
        return engine.ReadAllHex(id);
    // Too few arguments are refused, extra ones are not: SetParameter with three passes on the
    // first two, while a Joined source takes in all of them.
    if (arguments.size() < row->needed)
        return incorrect(command);
    // Relies on each operation name in the table being known to ScriptOperations, since the result
    // is used at once.
    const ScriptOperation &operation = *ScriptOperations::find(QLatin1String(row->operation));
    QList<ScriptValue> values;
    qsizetype next = 0;
    for (ScriptArg kind : operation.args) {
        // The identifier comes from the caller and uses up no source, so next counts only the
        // other arguments.
        if (kind == ScriptArg::Id) {
            values.append(id);
            continue;
        }
        const QString text = sourceText(row->sources.at(next++), arguments);
        // A path goes back to bytes through LocalPath, the counterpart of the decoding in
        // HttpForm, so that bytes that are no UTF-8 survive.
        const QByteArray bytes = kind == ScriptArg::File ? LocalPath::toBytes(text) : text.toUtf8();
        const auto value = ScriptOperations::fromText(kind, bytes);
        if (!value)
            return incorrect(command); // a transfer mode that is no protocol
        values.append(*value);
    }
    // The operation runs only once all its values are converted, so a bad one among them leaves
    // the engine untouched.
    return QString::fromUtf8(ScriptOperations::resultText(operation.call(engine, values)));
}

} // namespace HttpDispatcher
