#include "HexField.h"

#include "FieldKeyFilter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

HexField::HexField(QWidget *parent)
    : FilterField(parent)
{}

bool HexField::EditPaste_Action()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return false;
    return !FieldKeyFilter::isHexText(data->text());
}

bool HexField::filterRefuses(const QString &key) const
{
    const FieldKeyFilter::HexRules rules{LimitDigits, MaxDigits};
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    return FieldKeyFilter::refusesHexKey(rules, key, text(), start, int(selectedText().size()));
}
