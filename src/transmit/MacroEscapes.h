#pragma once

#include <QByteArray>

// Backslash escapes of macro text pieces: \\ \a \b \t \n \v \f \r, \xHH and \OOO (octal, modulo
// 256). Anything else, including incomplete sequences, stays as written.
namespace MacroEscapes {

QByteArray expand(const QByteArray &text);

} // namespace MacroEscapes
