#pragma once

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

// Text forms of single setting values, shared by the writer and the reader of settings text.
namespace SettingsValue {

// Reads the number at the start of the text and ignores what follows ("74%" reads as 74):
// optional blanks and sign, digits with "." as the decimal point and an optional exponent, or
// "&h" and hexadecimal digits. Text that does not begin with a number reads as 0; a number
// beyond the range of a double, and infinity ("inf", "infinity", any letter case), read as the
// largest double of its sign.
double numericParse(QStringView text);

// The numeric parse cut toward zero; values outside the 64-bit range give the nearest end.
qint64 toInteger(QStringView text);

// Strict forms, for values that must read whole rather than as far as they go. A number is what
// the numeric parse reads, taking the whole text: "&h" and hexadecimal digits, or an optional sign
// and decimal digits with "." and an exponent; no blanks, "nan" or "inf". Hex bytes as hexBytes
// reads them: hexadecimal digits and blanks only. A colour is a number that colourValue keeps.
bool isNumber(QStringView text);
bool isHexBytes(QStringView text);
bool isColour(QStringView text);

// Decimal text with "." and the shortest digits that read back the same value.
QString realText(double value);

// Two upper-case hexadecimal digits per byte, one blank between bytes; empty for no bytes
// (App::hexadecimal).
QString hexText(const QByteArray &bytes);
// Blanks are removed, then each pair of characters is one byte read as hexadecimal (a last
// single character alone); a pair that does not begin with a hexadecimal digit gives 0
// (App::plain).
QByteArray hexBytes(QStringView text);

// "&h" and eight upper-case hexadecimal digits: transparency, red, green, blue.
QString colourText(uint value);
// The numeric parse of the text, kept to its low 32 bits; values that are no 32-bit number give 0.
uint colourValue(QStringView text);
// The 32-bit colour value keeps transparency (0 is opaque) in its top byte.
uint colourFromQColor(const QColor &colour);
QColor colourToQColor(uint value);
// The colour value of a variant holding either a QColor or the 32-bit value.
uint colourOf(const QVariant &value);

// Elements joined by TAB; an empty value reads as an empty list. Reading keeps at most
// maxEntries elements, so that a line of TABs cannot fill memory.
QString listText(const QStringList &list);
QStringList listValue(const QString &text, qsizetype maxEntries = 65536);

// "left,top,width,height"; reading needs exactly four numbers, else ok is false.
QString frameText(const QRect &frame);
QRect frameValue(const QString &text, bool *ok);

// A value must not carry a line break into the file: each CR LF, CR or LF becomes one blank.
QString withoutLineBreaks(const QString &value);

} // namespace SettingsValue
