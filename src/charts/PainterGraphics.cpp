/*
 * Paints chart primitives through a QPainter, either one lent by the caller or one opened on an
 * image the object owns. Lines are queued in m_lines and stroked together; the other drawing calls
 * flush that queue first, so what is painted later also lies on top. A change of colour, pen size
 * or antialiasing flushes as well, because the queue holds only positions and takes its pen when
 * flushed. A lent painter must stay open until this object is destroyed, as the destructor may
 * still draw.
 */
#include "PainterGraphics.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace {

// Coordinates beyond this cannot be on any surface; the raster engine would overflow on them.
constexpr double kFar = 1.0e7;
constexpr int kLargestLayer = 16384;
constexpr qsizetype kBatch = 4096;

// NaN and infinities fail as well as values too far out, so callers drop the whole shape rather
// than pass such numbers to the painter.
bool drawable(double v)
{
    return std::isfinite(v) && std::abs(v) < kFar;
}

bool drawable(double x, double y, double w, double h)
{
    return drawable(x) && drawable(y) && drawable(w) && drawable(h);
}

// Moves all corners by the same amount right and down. One unusable corner clears ok and the
// caller drops the whole polygon; an empty list leaves ok true, which is why callers test for it
// separately.
QList<QPointF> shifted(const QList<QPointF> &corners, double by, bool *ok)
{
    QList<QPointF> out;
    out.reserve(corners.size());
    *ok = true;
    for (const QPointF &p : corners) {
        *ok = *ok && drawable(p.x()) && drawable(p.y());
        out.append(p + QPointF(by, by));
    }
    return out;
}

} // namespace

PainterGraphics::PainterGraphics(QPainter *painter, int width, int height)
    : m_painter(painter)
    , m_width(width)
    , m_height(height)
{
    m_painter->setRenderHint(QPainter::TextAntialiasing, true);
}

// The initialisers rely on the order of the members in the class: the image comes first, then its
// painter, then the pointer and sizes read from them. A requested size of 0 becomes 1, since a
// painter cannot open on an empty image, and width() and height() report the size after clamping.
PainterGraphics::PainterGraphics(int width, int height)
    : m_image(qBound(1, width, kLargestLayer), qBound(1, height, kLargestLayer),
              QImage::Format_ARGB32_Premultiplied)
    , m_own(std::make_unique<QPainter>())
    , m_painter(m_own.get())
    , m_width(m_image.width())
    , m_height(m_image.height())
{
    m_image.fill(Qt::transparent);
    m_own->begin(&m_image);
    m_painter->setRenderHint(QPainter::TextAntialiasing, true);
}

PainterGraphics::~PainterGraphics()
{
    flushLines();
}

void PainterGraphics::setForeColor(const QColor &colour)
{
    // The flush must come before the assignment, or lines already queued would be stroked in the
    // new colour.
    if (colour != m_colour)
        flushLines();
    m_colour = colour;
}

void PainterGraphics::setPenSize(double size)
{
    if (size != m_penSize)
        flushLines();
    // A negative size becomes 0, which strokes nothing, and a size that is not finite becomes 1.
    m_penSize = std::isfinite(size) ? std::max(0.0, size) : 1.0;
}

void PainterGraphics::setAntiAlias(bool on)
{
    // Queued lines were asked for under the old setting, so they are painted before it changes.
    flushLines();
    m_painter->setRenderHint(QPainter::Antialiasing, on);
}

void PainterGraphics::setFont(const QString &name)
{
    m_family = name;
}

void PainterGraphics::setTextSize(double size)
{
    m_textSize = size;
}

QFont PainterGraphics::fontOfSize(const QString &family, double size) const
{
    QFont font(family);
    const QPaintDevice *device = m_painter->device();
    // A device that reports no resolution counts as 72 dpi, where a pixel equals a point. At 96
    // dpi a size of 24 becomes 18 points.
    const double dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 72.0;
    // Sizes are pixels of the surface: a size of 24 on a picture drawn at twice the screen's
    // resolution shows as 12 on the screen.
    const double points = size * 72.0 / dpi;
    // Qt requires a point size above 0, so zero, negative and non-finite sizes all end at 0.1.
    font.setPointSizeF(std::isfinite(points) && points > 0.1 ? std::min(points, 4096.0) : 0.1);
    return font;
}

double PainterGraphics::textAscent()
{
    return QFontMetricsF(fontOfSize(m_family, m_textSize), m_painter->device()).ascent();
}

double PainterGraphics::textWidth(const QString &text)
{
    return QFontMetricsF(fontOfSize(m_family, m_textSize), m_painter->device())
        .horizontalAdvance(text);
}

double PainterGraphics::textHeight(const QString &text, double wrapWidth)
{
    const QFontMetricsF metrics(fontOfSize(m_family, m_textSize), m_painter->device());
    // Without a usable wrap width the text gets a million pixels, so in practice only its own line
    // breaks split it.
    const double wrap = wrapWidth > 0 && std::isfinite(wrapWidth) ? wrapWidth : 1.0e6;
    return metrics.boundingRect(QRectF(0, 0, wrap, 1.0e6), Qt::TextWordWrap, text).height();
}

void PainterGraphics::strokePen()
{
    QPen pen(m_colour, m_penSize, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    // Qt draws a pen of width 0 as a one-pixel line, so size 0 needs NoPen to leave no stroke.
    if (m_penSize <= 0)
        pen = QPen(Qt::NoPen);
    m_painter->setPen(pen);
    m_painter->setBrush(Qt::NoBrush);
}

void PainterGraphics::flushLines()
{
    if (m_lines.isEmpty())
        return;
    strokePen();
    m_painter->drawLines(m_lines);
    m_lines.clear();
}

void PainterGraphics::drawLine(double x1, double y1, double x2, double y2)
{
    if (!drawable(x1) || !drawable(y1) || !drawable(x2) || !drawable(y2))
        return;
    // The coordinates name the top-left edge of the stroke, while Qt centres a pen on the line.
    // With pen 1 a vertical line at 10 moves to 10.5 and covers the pixel column from 10 to 11.
    const double h = half();
    m_lines.append(QLineF(x1 + h, y1 + h, x2 + h, y2 + h));
    if (m_lines.size() >= kBatch)
        flushLines();
}

void PainterGraphics::drawRect(double x, double y, double w, double h)
{
    if (!drawable(x, y, w, h))
        return;
    flushLines();
    strokePen();
    // The frame stays inside the given box. With x 10, width 20 and pen 2 the path runs from 11 to
    // 29, and its stroke covers exactly 10 to 30.
    m_painter->drawRect(QRectF(x + half(), y + half(), w - m_penSize, h - m_penSize));
}

void PainterGraphics::fillRect(double x, double y, double w, double h)
{
    if (!drawable(x, y, w, h))
        return;
    flushLines();
    m_painter->fillRect(QRectF(x, y, w, h), m_colour);
}

void PainterGraphics::drawOval(double x, double y, double w, double h)
{
    if (!drawable(x, y, w, h))
        return;
    flushLines();
    strokePen();
    m_painter->drawEllipse(QRectF(x + half(), y + half(), w - m_penSize, h - m_penSize));
}

void PainterGraphics::fillOval(double x, double y, double w, double h)
{
    if (!drawable(x, y, w, h))
        return;
    flushLines();
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(m_colour);
    m_painter->drawEllipse(QRectF(x, y, w, h));
}

void PainterGraphics::drawPolygon(const QList<QPointF> &corners)
{
    bool ok = false;
    const QList<QPointF> points = shifted(corners, half(), &ok);
    if (!ok || points.isEmpty())
        return;
    flushLines();
    strokePen();
    m_painter->drawPolygon(QPolygonF(points));
}

void PainterGraphics::fillPolygon(const QList<QPointF> &corners)
{
    bool ok = false;
    const QList<QPointF> points = shifted(corners, 0, &ok);
    if (!ok || points.isEmpty())
        return;
    flushLines();
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(m_colour);
    m_painter->drawPolygon(QPolygonF(points));
}

void PainterGraphics::drawString(const QString &text, double x, double y, double maxWidth)
{
    if (!drawable(x) || !drawable(y) || text.isEmpty())
        return;
    flushLines();
    const QFont font = fontOfSize(m_family, m_textSize);
    QString shown = text;
    // A limit of 0 or less means no limit; otherwise text that is too wide is cut at its right end
    // and marked with an ellipsis.
    if (maxWidth > 0)
        shown = QFontMetricsF(font, m_painter->device()).elidedText(text, Qt::ElideRight, maxWidth);
    m_painter->setFont(font);
    m_painter->setPen(m_colour);
    m_painter->drawText(QPointF(x, y), shown);
}

void PainterGraphics::drawText(const ChartText &t)
{
    if (!drawable(t.x) || !drawable(t.y) || !std::isfinite(t.rotation) || t.text.isEmpty())
        return;
    flushLines();
    const QFont font = fontOfSize(t.font, t.size);
    const QFontMetricsF metrics(font, m_painter->device());
    const double w = metrics.horizontalAdvance(t.text);
    double dx = 0;
    if (t.hAlign == ChartText::HAlign::Centre)
        dx = -w / 2;
    else if (t.hAlign == ChartText::HAlign::Right)
        dx = -w;
    // Qt places text by its baseline, so the offset moves the chosen edge onto the anchor. With
    // ascent 9 and descent 3, Bottom and Default give -3, Middle gives 3 and Top gives 9.
    double baseline = 0;
    if (t.vAlign == ChartText::VAlign::Bottom || t.vAlign == ChartText::VAlign::Default)
        baseline = -metrics.descent();
    else if (t.vAlign == ChartText::VAlign::Middle)
        baseline = (metrics.ascent() - metrics.descent()) / 2;
    else if (t.vAlign == ChartText::VAlign::Top)
        baseline = metrics.ascent();
    // The origin moves to the anchor before the turn, so the text rotates about that point and the
    // alignment offsets turn with it. Restoring afterwards keeps the turn from later drawing.
    m_painter->save();
    m_painter->translate(t.x, t.y);
    m_painter->rotate(t.rotation * 180.0 / std::numbers::pi);
    m_painter->setFont(font);
    m_painter->setPen(t.colour);
    m_painter->drawText(QPointF(dx, baseline), t.text);
    m_painter->restore();
}

std::unique_ptr<ChartGraphics> PainterGraphics::newLayer(int w, int h)
{
    return std::make_unique<PainterGraphics>(w, h);
}

void PainterGraphics::drawLayer(ChartGraphics &layer, double x, double y, double w, double h)
{
    // Only a surface that owns its image can be copied; any other kind is ignored.
    auto *painted = dynamic_cast<PainterGraphics *>(&layer);
    if (!painted || !painted->m_own || !drawable(x, y, w, h))
        return;
    // Lines queued here belong beneath the layer, and the layer's own queued lines must reach its
    // image before it is copied.
    flushLines();
    painted->flushLines();
    // The layer's painter is closed while its image is read and opened again below, so the layer
    // can be drawn on further.
    painted->m_own->end();
    const QRectF target(x, y, w, h);
    // Smoothing is used only when the size changes; a copy at the same size needs no blending of
    // neighbouring pixels.
    const bool scaled = target.size() != QSizeF(painted->m_image.size());
    m_painter->save();
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, scaled);
    m_painter->drawImage(target, painted->m_image);
    m_painter->restore();
    painted->m_own->begin(&painted->m_image);
}

const QImage &PainterGraphics::image()
{
    flushLines();
    return m_image;
}
