#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

class ScriptEngine;

// One value going into or coming out of an automation operation: nothing, an integer, a
// Boolean, a text, bytes or a list of paths.
using ScriptValue = std::variant<std::monostate, qint64, bool, QString, QByteArray, QStringList>;

// What an argument of an operation is; each front end turns its own request form into these.
enum class ScriptArg {
    Id,      // window identifier (qint64)
    Integer, // count, index or position (qint64)
    Boolean, // flag (bool)
    Bytes,   // data passed on byte for byte (QByteArray)
    Text,    // name, path or hex text, unchanged (QString)
    Path,    // a path trimmed of white space at both ends (QString)
    File,    // a file's path, its bytes kept even where they are no UTF-8 (QString, LocalPath)
    Paths,   // paths cut at TAB after trimming the whole (QStringList)
    Mode     // file-transfer protocol 1 to 4 (qint64)
};

enum class ScriptResult { None, Integer, Boolean, Text, Bytes };

// One of the automation operations: its name, its arguments in order, the kind of its result
// and the call of the engine's method of that name.
struct ScriptOperation
{
    QString name;
    QList<ScriptArg> args;
    ScriptResult result = ScriptResult::None;
    std::function<ScriptValue(ScriptEngine &, const QList<ScriptValue> &)> call;

    bool takesWindow() const { return !args.isEmpty() && args.first() == ScriptArg::Id; }
};

namespace ScriptOperations {

// The 68 operations in the engine's order.
const QList<ScriptOperation> &all();
// The operation of that name, spelled exactly; nullptr for any other name.
const ScriptOperation *find(const QString &name);

// Whether the operation of that name adds to a window's send queue (writes and text files).
bool queuesData(const QString &name);

// A result as the text front ends send it: integers in decimal, "True" or "False", texts as
// UTF-8, bytes unchanged, nothing as empty.
QByteArray resultText(const ScriptValue &value);

// A list of paths given as one text: trimmed at both ends, then cut at every TAB.
QStringList pathList(const QString &text);

// An argument given as text (remote-control data, HTTP form fields): integers are the number
// the text begins with, cut toward zero (0 for none); a flag is True only for "True" in any
// letter case; a mode must be a whole number 1 to 4, else nothing.
std::optional<ScriptValue> fromText(ScriptArg kind, const QByteArray &text);

} // namespace ScriptOperations
