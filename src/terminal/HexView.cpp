/*
 * Shows bytes as rows of hex pairs beside their characters, drawn on a grid of equal cells.
 * relayout derives the bytes per row from font and viewport width, and row count, scroll range,
 * painting and hit testing all build on that number. The scroll bar's value is the first row
 * shown. The selection is a pair of byte indexes, start and end: a negative start means none, a
 * negative end just the start byte. Mouse handlers change it through indexAt, and paintSelection
 * turns it back into cells.
 */
#include "terminal/HexView.h"

#include "common/HexText.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>
#include <utility>

namespace {
// Pixels between a column's edge and its text. recordColumnWidths subtracts 10.0, twice this
// value, so the two have to change together.
constexpr int Inset = 5;
constexpr int DoubleClickMs = 300;
} // namespace

HexView::HexView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // A bar that is always there keeps the viewport width, and with it the bytes per row,
    // independent of the number of rows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(false);
}

QString HexView::hexText(QByteArrayView bytes, int perRow)
{
    return HexText::rows(bytes, perRow);
}

QString HexView::charText(QByteArrayView bytes, QChar placeholder)
{
    return HexText::characters(bytes, placeholder);
}

int HexView::bytesFitting(int hexCells, int charCells)
{
    // n pairs take 3n - 1 cells, n characters n cells.
    const int n = qMin((hexCells + 1) / 3, charCells);
    return qBound(0, n, 1001);
}

int HexView::bytesFitting(const QFont &font, double hexWidth, double charWidth)
{
    // The view draws every character on a grid of whole-pixel cells, so that the highlight and
    // the hit test meet the drawn text: n pairs take 3n - 1 cells, n characters n cells.
    const double cell = qMax(1, QFontMetrics(font).horizontalAdvance(QLatin1Char('0')));
    // Below one pair or one character the result is 0, which the row methods take as all data in a
    // single row. With 8-pixel cells, 380 and 130 pixels give min(388 / 24, 130 / 8), so 16 bytes.
    if (hexWidth < 2 * cell || charWidth < cell)
        return 0;
    const double n = qMin(std::floor((hexWidth + cell) / (3 * cell)), std::floor(charWidth / cell));
    return int(qMin(1001.0, n));
}

// The view keeps the pointer and writes through it on every relayout and paint, so the array must
// stay alive until another store or null is set.
void HexView::setColumnWidthStore(std::array<double, 2> *store)
{
    m_widths = store;
    recordColumnWidths();
}

void HexView::recordColumnWidths()
{
    if (m_widths)
        *m_widths = {hexColumnWidth() - 10.0, viewport()->width() - hexColumnWidth() - 10.0};
}

qreal HexView::cellWidth() const
{
    return qMax(1, fontMetrics().horizontalAdvance(QLatin1Char('0')));
}

void HexView::drawOnGrid(QPainter &painter, int x, int baseline, const QString &text) const
{
    const qreal cell = cellWidth();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Each character is placed at its own cell, so glyph widths cannot add up to a drift away
        // from the highlight. Blanks need no drawing but still take their cell.
        if (text.at(i) != QLatin1Char(' '))
            painter.drawText(QPointF(x + i * cell, baseline), QString(text.at(i)));
    }
}

int HexView::rowHeight() const
{
    return fontMetrics().height() + 2;
}

int HexView::hexColumnWidth() const
{
    return int(viewport()->width() * hexShare);
}

int HexView::layoutBytesPerRow() const
{
    return bytesFitting(font(), hexColumnWidth() - 2.0 * Inset,
                        viewport()->width() - hexColumnWidth() - 2.0 * Inset);
}

int HexView::rowCount() const
{
    if (m_data.isEmpty())
        return 0;
    if (m_perRow <= 0)
        return 1;
    // Rounds up, so 33 bytes at 16 per row make 3 rows.
    return int((m_data.size() + m_perRow - 1) / m_perRow);
}

QString HexView::rowHexText(int row) const
{
    if (m_perRow <= 0)
        return hexText(m_data, 0);
    return hexText(m_data.mid(qsizetype(row) * m_perRow, m_perRow), m_perRow);
}

QString HexView::rowCharText(int row) const
{
    if (m_perRow <= 0)
        return charText(m_data, placeholder);
    return charText(m_data.mid(qsizetype(row) * m_perRow, m_perRow), placeholder);
}

void HexView::setData(const QByteArray &data)
{
    m_data = data;
    relayout();
    // Has to follow relayout, which sets the maximum for the new data.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void HexView::relayout()
{
    recordColumnWidths();
    // Must come before updateScrollRange, whose row count depends on it.
    m_perRow = layoutBytesPerRow();
    updateScrollRange();
    viewport()->update();
}

void HexView::updateScrollRange()
{
    const int visible = qMax(1, viewport()->height() / rowHeight());
    verticalScrollBar()->setRange(0, qMax(0, rowCount() - visible));
    verticalScrollBar()->setPageStep(visible);
}

void HexView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Read before relayout changes the range, so a view that stood at the end stays there.
    const bool atEnd = verticalScrollBar()->value() == verticalScrollBar()->maximum();
    relayout();
    if (atEnd)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void HexView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // Rows hold as many bytes as the font lets fit.
    if (event->type() == QEvent::FontChange)
        relayout();
}

void HexView::paintEvent(QPaintEvent *)
{
    recordColumnWidths();
    QPainter painter(viewport());
    const int height = rowHeight();
    const int first = verticalScrollBar()->value();
    // One row more than fits, for the row cut off at the bottom edge.
    const int last = qMin(rowCount() - 1, first + viewport()->height() / height + 1);
    for (int row = first; row <= last; ++row)
        paintRow(painter, row, (row - first) * height);
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    painter.setPen(QColor(dark ? 0x444444 : 0xD9D9D9));
    painter.drawLine(hexColumnWidth() - 1, 0, hexColumnWidth() - 1, viewport()->height());
}

void HexView::paintRow(QPainter &painter, int row, int y)
{
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    if (row % 2 == 0)
        painter.fillRect(0, y, viewport()->width(), rowHeight(),
                         QColor(dark ? 0x252525 : 0xEDF3FE));
    // Painted over the row stripe and under the text.
    paintSelection(painter, row, y);
    painter.setPen(palette().color(QPalette::Text));
    const int base = y + 1 + fontMetrics().ascent();
    drawOnGrid(painter, Inset, base, rowHexText(row));
    drawOnGrid(painter, hexColumnWidth() + Inset, base, rowCharText(row));
}

void HexView::paintSelection(QPainter &painter, int row, int y)
{
    const auto [start, end] = selection();
    const int n = m_perRow;
    if (start < 0 || n <= 0)
        return;
    // During a drag, end may lie before start, so the two are ordered here. With 16 bytes per row,
    // 20 to 37 covers places 4 to 15 of row 1 and 0 to 5 of row 2, where the hex highlight is 2 +
    // 5 * 3 = 17 cells wide.
    const int first = end < 0 ? start : qMin(start, end);
    const int last = end < 0 ? start : qMax(start, end);
    const int firstRow = first / n;
    const int lastRow = last / n;
    if (row < firstRow || row > lastRow)
        return;
    const int a = row == firstRow ? first - n * firstRow : 0;
    const int b = row == lastRow ? last - n * lastRow : n - 1;
    const qreal cell = cellWidth();
    const QColor highlight = palette().color(QPalette::Highlight);
    // Hex column: a pair is two cells wide with a step of three; the character column one.
    painter.fillRect(QRectF(Inset + a * 3 * cell, y, (2 + (b - a) * 3) * cell, rowHeight()),
                     highlight);
    painter.fillRect(
        QRectF(hexColumnWidth() + Inset + a * cell, y, (1 + b - a) * cell, rowHeight()), highlight);
}

// x counts from the start of the column's text. With 8-pixel cells, x = 70 in the hex column is
// cell 8, the blank after byte 2: the result is 2 when wide is set and -1 otherwise. Negative x is
// refused first, because rounding toward zero would turn -0.5 into cell 0.
int HexView::byteAtX(double x, double cell, int bytesInRow, bool fullRow, int column, bool wide)
{
    if (x < 0 || cell <= 0)
        return -1;
    const int cellIndex = int(x / cell);
    int place = column == 0 ? cellIndex / 3 : cellIndex;
    // The blank after a pair belongs to its byte only when asked; a full row ends in no blank.
    if (column == 0 && cellIndex % 3 == 2 && (!wide || (fullRow && place == bytesInRow - 1)))
        return -1;
    return place < bytesInRow ? place : -1;
}

int HexView::indexAt(QPoint point, bool wide) const
{
    if (m_data.isEmpty() || point.y() < 0)
        return -1;
    const int row = verticalScrollBar()->value() + point.y() / rowHeight();
    if (row >= rowCount())
        return -1;
    const qint64 rowStart = qint64(row) * qMax(m_perRow, 0);
    // The last row may be short: of 40 bytes at 16 per row, row 2 holds 8. Without a row length
    // the single row holds everything.
    const int inRow =
        int(m_perRow > 0 ? qMin<qint64>(m_perRow, m_data.size() - rowStart) : m_data.size());
    const bool fullRow = m_perRow > 0 && inRow == m_perRow;
    const bool hexColumn = point.x() < hexColumnWidth();
    const int left = (hexColumn ? 0 : hexColumnWidth()) + Inset;
    const int place =
        byteAtX(point.x() - left, cellWidth(), inRow, fullRow, hexColumn ? 0 : 1, wide);
    return place < 0 ? -1 : int(rowStart + place);
}

void HexView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || event->modifiers() & Qt::ControlModifier)
        return QAbstractScrollArea::mousePressEvent(event);
    auto &[start, end] = selection();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const QPoint point = event->position().toPoint();
    const int i = indexAt(point, shift);
    const int lastRowTop = (rowCount() - 1 - verticalScrollBar()->value()) * rowHeight();
    m_dragging = true;
    if (i < 0) {
        // Shift beside the text of the last row extends to the last byte; elsewhere it reduces the
        // selection to the start byte. A plain click that hits no byte clears it.
        if (shift)
            end = point.y() >= lastRowTop && point.y() < lastRowTop + rowHeight() ? lastByte() : -1;
        else
            start = -1;
    } else if (!m_clickClock.isValid() || m_clickClock.elapsed() > DoubleClickMs) {
        m_clickClock.start();
        if (shift) {
            // The old end becomes the anchor: with 10 to 20 selected, Shift on 5 gives start 20
            // and end 5, which the release turns into 5 to 20.
            if (i < start && end >= 0)
                start = end;
            end = i;
        } else {
            start = i;
            end = -1;
        }
    } else if (!shift) {
        // A second press within the double-click time selects the row. Probing near the left edge
        // finds its first byte, so a full row 2 of 16 bytes gives 32 to 47.
        start = indexAt(QPoint(Inset * 2, point.y()), true);
        end = start + m_perRow - 1;
    }
    viewport()->update();
}

void HexView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QAbstractScrollArea::mouseMoveEvent(event);
    dragTo(event->position().toPoint());
    viewport()->update();
}

// Moves only the end; start stays as the anchor. Above or below the viewport each mouse move
// scrolls by one row, so scrolling pauses while the pointer rests.
void HexView::dragTo(QPoint point)
{
    int &end = selection()[1];
    const int i = indexAt(point, true);
    const QScrollBar *bar = verticalScrollBar();
    const int height = rowHeight();
    if (i >= 0) {
        end = i;
    } else if (point.x() < 0 || point.x() > viewport()->width()) {
        return;
    } else if (point.y() <= 0) {
        if (bar->value() > 0) {
            verticalScrollBar()->setValue(bar->value() - 1);
            end = qMax(0, indexAt(QPoint(Inset * 2, height / 2), true));
        } else {
            end = 0;
        }
    } else if (point.y() <= viewport()->height()) {
        // No byte was hit inside the viewport: from the last row down the end goes to the last
        // byte, while a gap higher up leaves it unchanged.
        if ((rowCount() - 1 - bar->value()) * height < point.y())
            end = lastByte();
    } else if (bar->value() >= bar->maximum()) {
        end = lastByte();
    } else {
        verticalScrollBar()->setValue(bar->value() + 1);
        const int b = indexAt(QPoint(Inset * 2, viewport()->height() - height / 2), true);
        end = b < 0 ? lastByte() : b + m_perRow - 1;
    }
}

void HexView::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    auto &[start, end] = selection();
    // Puts a backward drag in order; a negative end, a single byte, is left alone.
    if (start >= 0 && end >= 0 && end < start)
        std::swap(start, end);
    viewport()->update();
    QAbstractScrollArea::mouseReleaseEvent(event);
}
