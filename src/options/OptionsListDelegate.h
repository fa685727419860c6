#pragma once

#include <QStyledItemDelegate>

// How the options dialog's list editors draw their rows: a thin line under each row, grey of the
// light or dark appearance chosen at each paint, and rows taller than the style's where asked.
class OptionsListDelegate : public QStyledItemDelegate
{
public:
    explicit OptionsListDelegate(QObject *parent, double rowFactor = 1.0);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The line colour: 0x444444 in the dark appearance, 0xD9D9D9 in the light one.
    static QColor lineColour(const QPalette &palette);

private:
    double mRowFactor;
};
