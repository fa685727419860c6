/*
 * Paints a filled triangle scaled to the widget's size and repaints it when the direction code
 * changes.
 */
#include "PopupArrow.h"

#include <QPainter>
#include <QPainterPath>

PopupArrow::PopupArrow(QWidget *parent)
    : QWidget(parent)
{
    // Clicks pass to the widget beneath, so an arrow laid over a button does not take its presses.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(10, 10);
}

void PopupArrow::setDirection(qint64 code)
{
    if (code == mDirection)
        return;
    mDirection = code;
    update();
}

void PopupArrow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const qreal h = height();
    QPainterPath path;
    switch (mDirection) {
    case 1: // up
        // At the initial 10 by 10 size the corners are (2, 7), (8, 7) and (5, 3).
        path.moveTo(w * 0.2, h * 0.7);
        path.lineTo(w * 0.8, h * 0.7);
        path.lineTo(w * 0.5, h * 0.3);
        break;
    case 2: // left
        path.moveTo(w * 0.7, h * 0.2);
        path.lineTo(w * 0.7, h * 0.8);
        path.lineTo(w * 0.3, h * 0.5);
        break;
    case 3: // right
        path.moveTo(w * 0.3, h * 0.2);
        path.lineTo(w * 0.3, h * 0.8);
        path.lineTo(w * 0.7, h * 0.5);
        break;
    // Code 0 and codes outside 1 to 3 land here.
    default: // down
        path.moveTo(w * 0.2, h * 0.3);
        path.lineTo(w * 0.8, h * 0.3);
        path.lineTo(w * 0.5, h * 0.7);
        break;
    }
    path.closeSubpath();
    QColor colour =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    painter.fillPath(path, colour);
}
