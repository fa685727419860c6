/*
 * Maps four-character event codes to operation names and turns loosely typed D-Bus items into the
 * exact ScriptValue alternative an operation's argument needs. A handler looks up the row with
 * find, then passes each item with its argument kind to readItem, which strips D-Bus variant
 * wrappers and picks the reader for that kind. An item that does not fit ends in refuse, whose
 * ScriptEventError leaves through readItem to the caller. The row table is constant and shared by
 * table and find.
 */
#include "automation/ScriptEvent.h"

#include "platform/LocalPath.h"
#include "stores/AppState.h"

#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>

#include <climits>
#include <cmath>

namespace ScriptEventCodes {

namespace {

// clang-format off
const QList<Row> rows = {
    {"neww", "NewWindow", false, false},          {"load", "LoadSetting", false, false},
    {"save", "SaveSetting", true, false},         {"wcnt", "WindowCount", false, false},
    {"wnid", "WindowID", false, false},           {"idnm", "WindowIDfromName", false, false},
    {"wnme", "WindowName", false, false},         {"indx", "IndexOfWindowID", true, false},
    {"clos", "CloseWindow", true, false},         {"quit", "Quit", false, false},
    {"vers", "BrenvaleVersion", false, false},    {"show", "ShowWindow", true, false},
    {"prnt", "Print", true, false},               {"gfmw", "GetFrontmostWindow", false, false},
    {"sfmw", "SetFrontmostWindow", false, false}, {"paus", "PauseDisplay", true, true},
    {"conn", "Connect", true, false},             {"disc", "Disconnect", true, false},
    {"isco", "IsConnected", true, false},         {"lerr", "LastSerialError", true, false},
    {"writ", "Write", true, false},               {"wrtl", "WriteLine", true, false},
    {"wrhx", "WriteHex", true, false},            {"blts", "BytesLeftToSend", false, false},
    {"poll", "Poll", true, false},                {"read", "Read", true, false},
    {"rdal", "ReadAll", true, false},             {"rdhx", "ReadHex", true, false},
    {"rahx", "ReadAllHex", true, false},          {"btav", "BytesAvailable", true, false},
    {"look", "LookAhead", true, false},           {"lkhx", "LookAheadHex", true, false},
    {"clrb", "ClearBuffer", true, false},         {"recv", "Receive", true, false},
    {"sbrk", "SendBreak", true, false},           {"flsh", "FlushPort", true, false},
    {"rset", "ResetPort", true, false},           {"gdtr", "GetDTR", true, false},
    {"sdtr", "SetDTR", true, true},               {"grts", "GetRTS", true, false},
    {"srts", "SetRTS", true, true},               {"gcts", "GetCTS", true, false},
    {"gdsr", "GetDSR", true, false},              {"gdcd", "GetDCD", true, false},
    {"gris", "GetRI", true, false},               {"stbk", "SetBreak", true, true},
    {"gtbk", "GetBreak", true, false},            {"send", "SendTextFile", true, false},
    {"cpst", "CaptureStart", true, false},        {"cpap", "CaptureAppend", true, false},
    {"cpsp", "CaptureStop", true, false},         {"cpps", "CapturePause", true, false},
    {"cprs", "CaptureResume", true, false},       {"rssp", "RescanSerialPorts", false, false},
    {"gspc", "SerialPortCount", false, false},    {"gspn", "SerialPortName", false, false},
    {"gcsp", "GetCurrentSerialPort", true, false}, {"scsp", "SetCurrentSerialPort", true, false},
    {"gpar", "GetParameter", true, false},        {"spar", "SetParameter", true, false},
    {"galp", "GetAllParameters", true, false},    {"dion", "DisplayOn", true, false},
    {"diof", "DisplayOff", true, false},          {"dicl", "DisplayClear", true, false},
    {"diap", "DisplayAppend", true, false},       {"fltx", "SendFiles", false, false},
    {"flrx", "ReceiveFiles", false, false},       {"flst", "FileTransferStatus", true, false},
};
// clang-format on

bool isIntegerType(int type)
{
    // These are the integer types that D-Bus numbers arrive as. Bool and Double are left out,
    // because each reader decides for itself whether to take them.
    switch (type) {
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

QVariant unwrapped(const QVariant &item)
{
    // A variant may hold another variant, so this repeats until a plain value is left. The readers
    // compare type ids and would refuse a value still in its wrapper.
    if (item.metaType() == QMetaType::fromType<QDBusVariant>())
        return unwrapped(item.value<QDBusVariant>().variant());
    return item;
}

[[noreturn]] void refuse(const QVariant &item, const char *wanted)
{
    // Since this never returns, readers may end with a call to it and need no return value after
    // it. Reading 2.5 as an integer gives "An item of type double cannot be read as an integer."
    throw ScriptEventError(
        QStringLiteral("An item of type %1 cannot be read as %2.")
            .arg(QString::fromLatin1(item.typeName()), QString::fromLatin1(wanted))
            .toStdString());
}

// A double fits only when it is a whole number within the 64-bit range; anything else (a
// fraction, NaN, infinity, 1e300) is an argument of the wrong kind, not a number to wrap.
qint64 readWholeDouble(const QVariant &item)
{
    const double value = item.toDouble();
    constexpr double limit = 9223372036854775808.0; // 2^63
    // 2^63 is exact as a double while the largest qint64 is not, so the upper bound is excluded
    // with >= and the lower one, -2^63, is allowed. 3.0 passes; 2.5 fails because trunc gives 2;
    // 1e300 is whole but fails the limit. The test must precede the cast, which is undefined for
    // values out of range.
    if (!std::isfinite(value) || std::trunc(value) != value || value >= limit || value < -limit)
        refuse(item, "an integer");
    return static_cast<qint64>(value);
}

qint64 readInteger(const QVariant &item)
{
    const int type = item.typeId();
    // This must come before the general integer case, where toLongLong would turn 2^63 into a
    // negative number.
    if (type == QMetaType::ULongLong && item.toULongLong() > quint64(LLONG_MAX))
        refuse(item, "an integer");
    if (isIntegerType(type) || type == QMetaType::Bool)
        return item.toLongLong();
    if (type == QMetaType::Double)
        return readWholeDouble(item);
    bool ok = false;
    // Text must be a whole number from end to end apart from outer blanks: " 42 " gives 42, while
    // "42x" and "4.2" are refused. The type test below also refuses other types whose text form
    // happens to be a number, such as a byte array holding digits.
    const qint64 value = item.toString().trimmed().toLongLong(&ok);
    if (type != QMetaType::QString || !ok)
        refuse(item, "an integer");
    return value;
}

bool readBoolean(const QVariant &item)
{
    const int type = item.typeId();
    // Any number other than 0 is true, so -1 counts as true. Doubles are not taken, not even 1.0.
    if (type == QMetaType::Bool || isIntegerType(type))
        return item.toLongLong() != 0;
    if (type == QMetaType::QString)
        return AppState::ValBool(item.toString());
    refuse(item, "a Boolean");
}

QString readText(const QVariant &item)
{
    const int type = item.typeId();
    // Bytes are decoded as UTF-8 here; sequences that are not valid do not survive, which is why
    // readFile handles bytes itself.
    if (type == QMetaType::QByteArray)
        return QString::fromUtf8(item.toByteArray());
    // Numbers are accepted and written out, so a window name sent as 12 becomes "12". A Boolean is
    // refused.
    if (type == QMetaType::QString || type == QMetaType::Double || isIntegerType(type))
        return item.toString();
    // Object paths and signatures are separate D-Bus types, not strings, and have no built-in type
    // id, hence the comparison by metatype.
    if (item.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return item.value<QDBusObjectPath>().path();
    if (item.metaType() == QMetaType::fromType<QDBusSignature>())
        return item.value<QDBusSignature>().signature();
    refuse(item, "a text");
}

// Bytes (ay) carry a name that is no UTF-8, which a D-Bus text cannot.
QString readFile(const QVariant &item)
{
    // Bytes must be caught before readText, which would decode them as UTF-8. Everything else
    // follows the rules for text.
    if (item.typeId() == QMetaType::QByteArray)
        return LocalPath::fromBytes(item.toByteArray());
    return readText(item);
}

QByteArray readBytes(const QVariant &item)
{
    if (item.typeId() == QMetaType::QByteArray)
        return item.toByteArray();
    // Text is sent as UTF-8, so "é" becomes two bytes. Numbers are refused instead of being
    // guessed to mean digits or a single byte.
    if (item.typeId() == QMetaType::QString)
        return item.toString().toUtf8();
    refuse(item, "bytes");
}

} // namespace

const QList<Row> &table()
{
    // The list is filled during static initialisation, so static initialisers in other source
    // files must not rely on it.
    return rows;
}

const Row *find(const QString &code)
{
    // Returns a pointer into the constant list, so it stays valid while the program runs and the
    // caller must not delete it. "NEWW" finds the same row as "neww".
    for (const Row &row : rows) {
        if (code.compare(QLatin1String(row.code), Qt::CaseInsensitive) == 0)
            return &row;
    }
    return nullptr;
}

ScriptValue readItem(const QVariant &item, ScriptArg kind)
{
    // Unwrapping happens once, here, so the readers below can rely on a plain value.
    const QVariant value = unwrapped(item);
    switch (kind) {
    case ScriptArg::Id:
    case ScriptArg::Integer:
    case ScriptArg::Mode:
        return readInteger(value);
    case ScriptArg::Boolean:
        return readBoolean(value);
    case ScriptArg::Bytes:
        return readBytes(value);
    case ScriptArg::Text:
        return readText(value);
    case ScriptArg::Path:
        // Only Path is trimmed; Text and File keep blanks at their ends, which can be part of a
        // name.
        return readText(value).trimmed();
    case ScriptArg::File:
        return readFile(value);
    case ScriptArg::Paths:
        return ScriptOperations::pathList(readText(value));
    }
    // Reached only by a value outside the enumeration. With no default label, compilers can warn
    // when a new kind lacks a case.
    refuse(item, "an argument");
}

} // namespace ScriptEventCodes
