#include "controls/LabelElider.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

LabelElider::LabelElider(QLabel *label)
    : QObject(label)
{}

void LabelElider::attach(QLabel *label)
{
    label->installEventFilter(new LabelElider(label));
}

bool LabelElider::eventFilter(QObject *watched, QEvent *event)
{
    auto *label = qobject_cast<QLabel *>(watched);
    if (!label || event->type() != QEvent::Paint)
        return false;
    const QRect area = label->contentsRect();
    const QFontMetrics metrics = label->fontMetrics();
    const QString text = label->text();
    if (metrics.horizontalAdvance(text) <= area.width())
        return false; // it fits: the label paints itself
    QPainter painter(label);
    painter.setFont(label->font());
    painter.setPen(label->palette().color(label->foregroundRole()));
    painter.drawText(area, int(label->alignment()),
                     metrics.elidedText(text, Qt::ElideRight, area.width()));
    return true;
}
