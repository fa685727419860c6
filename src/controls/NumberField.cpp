/*
 * Hands typed keys and pasted text to FieldKeyFilter's checks and reads the number back through
 * it.
 */
#include "NumberField.h"

#include "FieldKeyFilter.h"

NumberField::NumberField(QWidget *parent)
    : FilterField(parent)
{}

bool NumberField::refusesPastedText(const QString &text) const
{
    return !FieldKeyFilter::isNumericText(text);
}

bool NumberField::IsDecimalSet() const
{
    return text().contains(QLatin1Char('.'));
}

double NumberField::Value() const
{
    return FieldKeyFilter::leadingNumber(text());
}

bool NumberField::filterRefuses(const QString &key) const
{
    const FieldKeyFilter::NumberRules rules{AllowDecimals, LimitRange, MinVal, MaxVal};
    // A key typed over a selection replaces it, so the check starts at the selection's start;
    // without one the length passed is 0.
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    return FieldKeyFilter::refusesNumberKey(rules, key, text(), start, int(selectedText().size()));
}
