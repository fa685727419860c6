#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The chart's number rules: numbers written for people and files, and numbers read from
// received text.
namespace ChartNumbers {

// C-locale text with "." and the shortest digits that read back the same value; plain decimals
// from 1e-5 to below 1e15, exponent form outside. -0 is written "0".
QString format(double value);

// A number shown to people (tick labels): C-locale text of the value rounded to 7 significant
// digits, without trailing zeros, so floating-point error such as 0.6000000000000001 never
// shows; plain decimals in the range of format(), exponent form outside. Files and exports keep
// format().
QString label(double value);

// Whether the whole text is one decimal number: an optional "-" or "+", digits with an optional
// "." and fraction (at least one digit in all), and an optional exponent ("e" or "E", an
// optional sign, digits). The empty text is not numeric.
bool isNumeric(QStringView text);
bool isNumeric(QByteArrayView text);

// The value of the longest leading decimal number of the grammar above; 0 when the text does not
// begin with one. A number beyond the range of a double reads as infinity.
double numericValue(QStringView text);
double numericValue(QByteArrayView text);

// The length of the leading decimal number of the text (0 when there is none).
qsizetype numberLength(QStringView text);
qsizetype numberLength(QByteArrayView text);

} // namespace ChartNumbers
