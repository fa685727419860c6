/*
 * Draws list rows through the style, then adds a separator line and scales the row height by a
 * factor.
 */
#include "options/OptionsListDelegate.h"

#include <QPainter>

OptionsListDelegate::OptionsListDelegate(QObject *parent, double rowFactor)
    : QStyledItemDelegate(parent)
    , mRowFactor(rowFactor)
{}

QColor OptionsListDelegate::lineColour(const QPalette &palette)
{
    // Lightness runs from 0 to 255, so 128 splits it in half.
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    return dark ? QColor(0x44, 0x44, 0x44) : QColor(0xD9, 0xD9, 0xD9);
}

void OptionsListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    // The base paints first, since its background would cover the line.
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    painter->setPen(lineColour(option.palette));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

QSize OptionsListDelegate::sizeHint(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The fraction is dropped: 17 pixels at a factor of 1.5 give 25.
    size.setHeight(int(size.height() * mRowFactor));
    return size;
}
