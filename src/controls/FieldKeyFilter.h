#pragma once

#include <QString>

// The keystroke rules of the numeric and hexadecimal entry fields, apart from any widget.
// Each judges one key against the field's text and selection; True refuses the key.
namespace FieldKeyFilter {

struct NumberRules
{
    bool allowDecimals = false;
    bool limitRange = false;
    double minVal = 0;
    double maxVal = 0;
};

struct HexRules
{
    bool limitDigits = false;
    qint64 maxDigits = 0;
};

bool refusesNumberKey(const NumberRules &rules, const QString &key, const QString &text,
                      int selStart, int selLength);
bool refusesHexKey(const HexRules &rules, const QString &key, const QString &text, int selStart,
                   int selLength);

// The text as it would be after an inserting key or Backspace/Delete.
QString textAfterKey(const QString &key, const QString &text, int selStart, int selLength);
// The number at the start of a text, 0 when there is none ("-" alone and "" give 0).
double leadingNumber(const QString &text);
// Whether the framework would call the whole text a number.
bool isNumericText(const QString &text);
// Whether a pasted text holds only hexadecimal digits and spaces.
bool isHexText(const QString &text);

} // namespace FieldKeyFilter
