/*
 * Binds each automation operation's name to a ScriptEngine method, so that front ends can call it
 * with a list of ScriptValue and get one back. op builds a row from a method pointer: resultOf
 * derives the result kind and invoke unpacks the arguments when the row is called. A front end
 * finds the row, converts its request into the kinds in args, with fromText where they come as
 * text, runs call, and may turn the result into text with resultText. The table is built once on
 * first use and then only read.
 */
#include "automation/ScriptOperation.h"

#include "automation/ScriptEngine.h"
#include "platform/LocalPath.h"
#include "settings/SettingsValue.h"
#include "stores/AppState.h"
#include "terminal/IdleTick.h"

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <utility>

namespace {

using A = ScriptArg;

// Picks the result kind from the method's return type at compile time. The last branch takes
// whatever the others do not, so a method with a new return type needs its own branch here and an
// alternative in ScriptValue.
template<typename R>
constexpr ScriptResult resultOf()
{
    if constexpr (std::is_void_v<R>)
        return ScriptResult::None;
    else if constexpr (std::is_same_v<R, bool>)
        return ScriptResult::Boolean;
    else if constexpr (std::is_same_v<R, qint64>)
        return ScriptResult::Integer;
    else if constexpr (std::is_same_v<R, QString>)
        return ScriptResult::Text;
    else
        return ScriptResult::Bytes;
}

template<typename R, typename... P, std::size_t... I>
ScriptValue invoke(ScriptEngine &engine, R (ScriptEngine::*method)(P...),
                   const QList<ScriptValue> &args, std::index_sequence<I...>)
{
    if constexpr (std::is_void_v<R>) {
        (engine.*method)(std::get<std::decay_t<P>>(args.at(I))...);
        // A void method still has to yield a ScriptValue; the empty alternative becomes an empty
        // text in resultText.
        return std::monostate();
    } else {
        return (engine.*method)(std::get<std::decay_t<P>>(args.at(I))...);
    }
}

// The questions a script asks over and over while it waits for a transfer, a connection or a
// send to end. They change nothing a window shows, so they leave resting windows at rest: a
// script asking once a second would otherwise keep every window ticking at its full rate.
bool onlyAsks(const char *name)
{
    // The names must be spelled exactly as in buildTable. A name that is not listed counts as a
    // change and wakes the windows, which is the cautious default.
    static constexpr const char *questions[] = {"FileTransferStatus", "IsConnected",
                                                "BytesAvailable", "BytesLeftToSend"};
    return std::any_of(std::begin(questions), std::end(questions),
                       [name](const char *question) { return qstrcmp(name, question) == 0; });
}

// The compiler checks the method but not args against its parameters: kinds and order must be kept
// in step by hand, or the call fails at run time in invoke.
template<typename R, typename... P>
ScriptOperation op(const char *name, R (ScriptEngine::*method)(P...), QList<ScriptArg> args = {})
{
    ScriptOperation row;
    row.name = QString::fromLatin1(name);
    row.args = std::move(args);
    row.result = resultOf<R>();
    // Whether to wake is settled once, when the row is built, so a call compares no names. The
    // wake comes before the method, so it happens even if the method throws.
    row.call = [method, wakes = !onlyAsks(name)](ScriptEngine &engine,
                                                 const QList<ScriptValue> &values) {
        // Any other call can change what any window shows: resting windows look at once.
        if (wakes)
            IdleTick::wakeAll();
        return invoke(engine, method, values, std::index_sequence_for<P...>());
    };
    return row;
}

using E = ScriptEngine;

QList<ScriptOperation> buildTable()
{
    // A window identifier must be listed first and as Id, because takesWindow looks only at the
    // first kind. WindowID takes Integer since its argument is a position, not an identifier.
    // CaptureStart and CaptureAppend take Text because their methods resolve the path themselves.
    // An operation that is also reached by event code needs a row of the same name in
    // ScriptEventCodes.
    return {
        op("LastSerialError", &E::LastSerialError, {A::Id}),
        op("LoadSetting", &E::LoadSetting, {A::File}),
        op("SaveSetting", &E::SaveSetting, {A::Id, A::File}),
        op("WindowCount", &E::WindowCount),
        op("Quit", &E::Quit),
        op("CloseWindow", &E::CloseWindow, {A::Id}),
        op("Connect", &E::Connect, {A::Id}),
        op("Disconnect", &E::Disconnect, {A::Id}),
        op("IsConnected", &E::IsConnected, {A::Id}),
        op("Write", &E::Write, {A::Id, A::Bytes}),
        op("WriteLine", &E::WriteLine, {A::Id, A::Bytes}),
        op("Poll", &E::Poll, {A::Id}),
        op("Read", &E::Read, {A::Id, A::Integer}),
        op("ReadAll", &E::ReadAll, {A::Id}),
        op("BytesAvailable", &E::BytesAvailable, {A::Id}),
        op("LookAhead", &E::LookAhead, {A::Id}),
        op("ClearBuffer", &E::ClearBuffer, {A::Id}),
        op("SendBreak", &E::SendBreak, {A::Id}),
        op("FlushPort", &E::FlushPort, {A::Id}),
        op("ResetPort", &E::ResetPort, {A::Id}),
        op("GetDTR", &E::GetDTR, {A::Id}),
        op("GetRTS", &E::GetRTS, {A::Id}),
        op("SetDTR", &E::SetDTR, {A::Id, A::Boolean}),
        op("SetRTS", &E::SetRTS, {A::Id, A::Boolean}),
        op("SendTextFile", &E::SendTextFile, {A::Id, A::Text}),
        op("CaptureStart", &E::CaptureStart, {A::Id, A::Text}),
        op("CaptureStop", &E::CaptureStop, {A::Id}),
        op("CapturePause", &E::CapturePause, {A::Id}),
        op("CaptureResume", &E::CaptureResume, {A::Id}),
        op("NewWindow", &E::NewWindow),
        op("BytesLeftToSend", &E::BytesLeftToSend, {A::Id}),
        op("WindowID", &E::WindowID, {A::Integer}),
        op("WindowName", &E::WindowName, {A::Integer}),
        op("IndexOfWindowID", &E::IndexOfWindowID, {A::Id}),
        op("RescanSerialPorts", &E::RescanSerialPorts),
        op("SerialPortCount", &E::SerialPortCount),
        op("SerialPortName", &E::SerialPortName, {A::Integer}),
        op("GetCurrentSerialPort", &E::GetCurrentSerialPort, {A::Id}),
        op("SetCurrentSerialPort", &E::SetCurrentSerialPort, {A::Id, A::Integer}),
        op("GetParameter", &E::GetParameter, {A::Id, A::Text}),
        op("SetParameter", &E::SetParameter, {A::Id, A::Text, A::Text}),
        op("GetDSR", &E::GetDSR, {A::Id}),
        op("GetCTS", &E::GetCTS, {A::Id}),
        op("GetDCD", &E::GetDCD, {A::Id}),
        op("GetRI", &E::GetRI, {A::Id}),
        op("BrenvaleVersion", &E::BrenvaleVersion),
        op("GetAllParameters", &E::GetAllParameters, {A::Id}),
        op("WriteHex", &E::WriteHex, {A::Id, A::Text}),
        op("ReadHex", &E::ReadHex, {A::Id, A::Integer}),
        op("ReadAllHex", &E::ReadAllHex, {A::Id}),
        op("LookAheadHex", &E::LookAheadHex, {A::Id}),
        op("WindowIDfromName", &E::WindowIDfromName, {A::Text}),
        op("Print", &E::Print, {A::Id}),
        op("ShowWindow", &E::ShowWindow, {A::Id}),
        op("GetFrontmostWindow", &E::GetFrontmostWindow),
        op("PauseDisplay", &E::PauseDisplay, {A::Id, A::Boolean}),
        op("SetBreak", &E::SetBreak, {A::Id, A::Boolean}),
        op("GetBreak", &E::GetBreak, {A::Id}),
        op("CaptureAppend", &E::CaptureAppend, {A::Id, A::Text}),
        op("SetFrontmostWindow", &E::SetFrontmostWindow, {A::Id, A::Boolean}),
        op("Receive", &E::Receive, {A::Id, A::Bytes}),
        op("DisplayAppend", &E::DisplayAppend, {A::Id, A::Bytes}),
        op("DisplayClear", &E::DisplayClear, {A::Id}),
        op("DisplayOn", &E::DisplayOn, {A::Id}),
        op("DisplayOff", &E::DisplayOff, {A::Id}),
        op("SendFiles", &E::SendFiles, {A::Id, A::Paths, A::Mode}),
        op("ReceiveFiles", &E::ReceiveFiles, {A::Id, A::Path, A::Mode}),
        op("FileTransferStatus", &E::FileTransferStatus, {A::Id}),
    };
}

std::optional<ScriptValue> modeOf(const QByteArray &text)
{
    bool ok = false;
    const qint64 mode = text.trimmed().toLongLong(&ok);
    // " 3 " gives 3, while "0", "5", "2.5" and an empty text give nothing.
    if (!ok || mode < 1 || mode > 4)
        return std::nullopt;
    return mode;
}

} // namespace

namespace ScriptOperations {

bool queuesData(const QString &name)
{
    // The match is exact, so names must be spelled as in the table. ScriptingBus relies on this
    // list to hold writes back while the send queues are full; an operation that queues data but
    // is missing here would skip that wait.
    static const QStringList writes = {QStringLiteral("Write"), QStringLiteral("WriteLine"),
                                       QStringLiteral("WriteHex"), QStringLiteral("SendTextFile")};
    return writes.contains(name);
}

const QList<ScriptOperation> &all()
{
    // Built on the first call, which C++ makes safe across threads, and never changed after that,
    // so references and the pointers from find stay valid.
    static const QList<ScriptOperation> table = buildTable();
    return table;
}

const ScriptOperation *find(const QString &name)
{
    // Unlike the lookup of event codes, this one respects letter case: "quit" does not find
    // "Quit".
    for (const ScriptOperation &row : all()) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

QStringList pathList(const QString &text)
{
    const QString trimmed = text.trimmed();
    // An empty text needs its own case, because split would return a list with one empty path.
    // Only the outer ends are trimmed: " a\t b " gives "a" and " b". Two TABs in a row leave an
    // empty entry between them.
    return trimmed.isEmpty() ? QStringList() : trimmed.split(QLatin1Char('\t'));
}

QByteArray resultText(const ScriptValue &value)
{
    if (const auto *number = std::get_if<qint64>(&value))
        return QByteArray::number(*number);
    if (const auto *flag = std::get_if<bool>(&value))
        return *flag ? QByteArrayLiteral("True") : QByteArrayLiteral("False");
    if (const auto *text = std::get_if<QString>(&value))
        return text->toUtf8();
    if (const auto *bytes = std::get_if<QByteArray>(&value))
        return *bytes;
    // Reached by the empty value and also by a list of paths, which has no text form here.
    return QByteArray();
}

std::optional<ScriptValue> fromText(ScriptArg kind, const QByteArray &text)
{
    // Text is read more leniently here than event items are in ScriptEventCodes::readItem: a text
    // without a number gives 0 here, where readItem throws.
    switch (kind) {
    case ScriptArg::Id:
    case ScriptArg::Integer:
        return SettingsValue::toInteger(QString::fromUtf8(text));
    case ScriptArg::Boolean:
        return AppState::ValBool(QString::fromUtf8(text));
    case ScriptArg::Bytes:
        return text;
    case ScriptArg::Text:
        return QString::fromUtf8(text);
    case ScriptArg::Path:
        return QString::fromUtf8(text).trimmed();
    case ScriptArg::File:
        // The raw bytes go to LocalPath without passing through UTF-8 decoding, which would damage
        // a name in another encoding.
        return LocalPath::fromBytes(text);
    case ScriptArg::Paths:
        return pathList(QString::fromUtf8(text));
    case ScriptArg::Mode:
        // The one kind whose text can be turned down, so callers must check for an empty result
        // before using the value.
        return modeOf(text);
    }
    return std::nullopt;
}

} // namespace ScriptOperations
