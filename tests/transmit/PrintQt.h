/*
 * Gives GoogleTest PrintTo overloads for the types these tests compare, which it finds through the
 * type of the argument. Texts, parts and steps hand their bytes on to the byte string overload, so
 * the escaping is done in one place.
 */
#pragma once

#include "transmit/MacroPart.h"
#include "transmit/MacroProgram.h"

#include <QByteArray>
#include <QString>
#include <ostream>

// Readable failure messages for byte strings and texts: control bytes shown as \xHH.
inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"';
    for (char c : bytes) {
        // A plain char may be signed, and a byte such as 0xE4 would then give a negative index
        // into the digits.
        const auto u = static_cast<unsigned char>(c);
        // The backslash is written as \x5C as well, so a real backslash in the data cannot be
        // taken for the start of an escape.
        if (u >= 32 && u < 127 && c != '\\') {
            *os << c;
        } else {
            static const char digits[] = "0123456789ABCDEF";
            *os << "\\x" << digits[u >> 4] << digits[u & 15];
        }
    }
    *os << '"';
}

inline void PrintTo(const QString &text, std::ostream *os)
{
    PrintTo(text.toUtf8(), os);
}

inline void PrintTo(const MacroPart &part, std::ostream *os)
{
    *os << "{type " << int(part.Type()) << ", ";
    PrintTo(part.Value(), os);
    *os << "}";
}

inline void PrintTo(const MacroStep &s, std::ostream *os)
{
    *os << "{kind " << int(s.kind) << ", " << s.seconds << " s, on " << s.on << ", ";
    PrintTo(s.bytes, os);
    *os << "}";
}
