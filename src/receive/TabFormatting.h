#pragma once

#include <QByteArray>

// The horizontal layout rules for received text. Texts are bytes; columns count characters:
// in UTF-8 a continuation byte does not advance the column, in a single-byte encoding every
// byte does.
namespace TabFormatting {

// Expands every TAB to the next multiple of width and makes every line ending (CR LF, CR, LF)
// a single LF. A width of 0 or less removes the TABs.
QByteArray FormatTABtext(const QByteArray &text, int width, bool utf8 = true);

// Replaces every run of at least threshold spaces by one TAB; a threshold below 1 changes
// nothing.
QByteArray ReplaceSpaces(const QByteArray &text, int threshold);

// n spaces (none for n below 1).
QByteArray Spaces(qsizetype n);

} // namespace TabFormatting
