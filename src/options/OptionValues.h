#pragma once

#include "core/SettingsKeyTable.h"

#include <QString>

class NumberField;

// Numbers of the options dialog's fields as they are read back on OK.
namespace OptionValues {

// The number at the start of a field's text; 0 when there is none.
double number(const QString &text);
// The number at the start of a field's text (0 when there is none), held to a range and cut
// toward zero to a whole number.
qint64 clamped(const QString &text, double low, double high);
// The number at the start of a field's text, cut toward zero; 0 when there is none.
qint64 whole(const QString &text);
// The same, held to the range of an int.
int wholeInt(const QString &text);

// A size read from a field: at least 1 and at most `maximum`. A value that had to be corrected
// is told with the warning for it ("Brenvale - Warning", "Please select a different size.").
qint64 correctedSize(const QString &text, double maximum, const QString &tooSmall,
                     const QString &tooLarge);
// Typing into the field keeps within the setting's limits, shown in units of `unit` of the
// setting (1000 for microseconds shown as milliseconds). The field's floor is never above 0, so
// a value below the setting's minimum can be typed and is refused when OK reads it.
void limit(NumberField *field, SettingId id, double unit = 1);
// The field's number held to the setting's limits, cut toward zero.
qint64 clamped(const QString &text, SettingId id);

} // namespace OptionValues
