#pragma once

#include <QString>

// Numbers of the options dialog's fields as they are read back on OK.
namespace OptionValues {

// The number at the start of a field's text (0 when there is none), held to a range and cut
// toward zero to a whole number.
qint64 clamped(const QString &text, double low, double high);
// The number at the start of a field's text, cut toward zero; 0 when there is none.
qint64 whole(const QString &text);
// The same, held to the range of an int.
int wholeInt(const QString &text);

} // namespace OptionValues
