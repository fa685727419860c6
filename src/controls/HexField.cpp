/*
 * Passes the field's limits, text and selection on to FieldKeyFilter, which judges each key and
 * paste.
 */
#include "HexField.h"

#include "FieldKeyFilter.h"

HexField::HexField(QWidget *parent)
    : FilterField(parent)
{}

bool HexField::refusesPastedText(const QString &text) const
{
    return !FieldKeyFilter::isHexText(text);
}

bool HexField::filterRefuses(const QString &key) const
{
    const FieldKeyFilter::HexRules rules{LimitDigits, MaxDigits};
    // The cursor may stand at either end of a selection, so the selection is asked for its start.
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    return FieldKeyFilter::refusesHexKey(rules, key, text(), start, int(selectedText().size()));
}
