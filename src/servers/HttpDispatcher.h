#pragma once

#include <QString>
#include <QStringList>

class ScriptEngine;

// Runs one command posted to the HTTP server: the command name (letter case ignored) picks the
// operation, the blank-separated arguments become its arguments, and the result becomes the
// text of the result page. The two error texts begin with "*#*#*#".
namespace HttpDispatcher {

QString Run(ScriptEngine &engine, const QString &command, qint64 id, const QStringList &arguments);
// The automation operation a command runs; empty for a command that does not exist.
QString Operation(const QString &command);
// Every command, in the table's order.
QStringList Commands();

} // namespace HttpDispatcher
