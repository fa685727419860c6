#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>

// Bytes as hexadecimal text and back, and as the characters of a hex view.
namespace HexText {

// The value of one hex digit, either case; -1 for any other character.
int digit(QChar c);

// "41 42 0D": upper-case pairs separated by blanks.
QString hexadecimal(const QByteArray &text);
// The bytes of hexadecimal text: blanks are dropped, each pair read up to its first non-digit.
QByteArray plain(const QString &hexText);
// The pairs of a hex view: a blank between the pairs of each group of perRow bytes.
QString rows(QByteArrayView bytes, int perRow);
// One character per byte; bytes without a glyph show as the placeholder.
QString characters(QByteArrayView bytes, QChar placeholder);

} // namespace HexText
