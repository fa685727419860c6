#include "capture/PageText.h"

#include <QPainter>
#include <QTextOption>

namespace {

constexpr qreal Tall = 1e7;

QTextOption wrapping()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

} // namespace

namespace PageText {

qreal height(QPainter &g, const QString &text, qreal width)
{
    return g.boundingRect(QRectF(0, 0, qMax<qreal>(1, width), Tall), text, wrapping()).height();
}

void draw(QPainter &g, qreal x, qreal top, qreal width, const QString &text)
{
    g.drawText(QRectF(x, top, qMax<qreal>(1, width), Tall), text, wrapping());
}

} // namespace PageText
