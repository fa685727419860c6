/*
 * Measures, draws and splits wrapped text for a page. The three functions share one wrapping
 * option and a least width of 1, so a height measured for a width fits what is drawn at it.
 */
#include "capture/PageText.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace {

// Tall enough that only the width shapes the text.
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

QStringList pieces(QPainter &g, const QString &text, qreal width, qreal room)
{
    // The painter's font and device give the rows the heights they have on the page.
    QTextLayout layout(text, g.font(), g.device());
    layout.setTextOption(wrapping());
    QStringList out;
    qsizetype start = 0;
    qreal filled = 0;
    layout.beginLayout();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(qMax<qreal>(1, width));
        // With rows 10 high and room for 25, the cut comes before the third row. Testing filled
        // first keeps a row taller than the room from leaving an empty piece before it.
        if (filled > 0 && filled + row.height() > room) {
            out << text.mid(start, row.textStart() - start);
            start = row.textStart();
            filled = 0;
        }
        filled += row.height();
    }
    layout.endLayout();
    out << text.mid(start);
    return out;
}

} // namespace PageText
