/*
 * Lays out a list on pages by walking its rows and moving y down. On a page, the footer yields the
 * lowest usable pixel, the headers yield the column edges and the first row's y, and the column
 * lines follow once the rows are drawn. These steps share lastPixel, headerHeight and columnScale
 * as members, so they depend on their order. The painter and the setup come from the caller or
 * from dialogs; after a run the painter is let go and the setup is kept.
 */
#include "capture/sbListboxPrinter.h"

#include "capture/ListSource.h"
#include "capture/PageText.h"
#include "capture/PrintDialogs.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

namespace {

int wrappedHeight(QPainter &g, const QString &text, int width)
{
    return int(PageText::height(g, text, width));
}

// Text whose first baseline is a line's ascent below top, wrapped at width.
void drawWrapped(QPainter &g, int x, int top, int width, const QString &text)
{
    PageText::draw(g, x, top, width, text);
}

} // namespace

sbListboxPrinter::sbListboxPrinter() = default;

// Defined here, where QPrinter and QPainter are complete types for the unique_ptr members. The
// painter is declared after the printer, so it is destroyed first, while its device still exists.
sbListboxPrinter::~sbListboxPrinter() = default;

// Settles the setup before the painter, because begin needs the device. Without a setup, a refused
// page-setup dialog fails the run even if a painter was given.
bool sbListboxPrinter::preparePrinter()
{
    if (!pSetup) {
        mOwnSetup = std::make_unique<QPrinter>();
        pSetup = PrintDialogs::pageSetup(*mOwnSetup) ? mOwnSetup.get() : nullptr;
    }
    if (!pSetup) {
        Printer = nullptr;
        return false;
    }
    if (!Printer && PrintDialogs::print(*pSetup)) {
        mOwnPainter = std::make_unique<QPainter>();
        if (mOwnPainter->begin(pSetup))
            Printer = mOwnPainter.get();
    }
    return Printer != nullptr;
}

// Cuts to whole pixels just as printHeaders does for the edges, so cells and column lines meet.
int sbListboxPrinter::paperWidth(int column) const
{
    return int(double(source->columnWidth(column)) * double(columnScale));
}

void sbListboxPrinter::Print(const ListSource &list, bool scaleToPage)
{
    QList<int> edges;
    source = &list;
    if (!preparePrinter())
        return;
    QPainter &g = *Printer;
    columnScale = 1;
    if (scaleToPage) {
        // The margins count towards the width to be scaled: on a device 600 wide, columns of 760
        // and margins of 40 make 800, so the scale is 0.75 and a column of 400 prints 300 wide.
        double total = LeftMargin + RightMargin;
        for (int c = 0; c < list.columnCount(); ++c)
            total += list.columnWidth(c);
        columnScale = float(double(g.device()->width()) / total);
    }
    // The footer comes first because printHeaders draws a rule at lastPixel. With the default
    // margins and page numbers, a height of 800 gives 758 from the footer and a lastPixel of 755.
    lastPixel = printFooter(g) - 3;
    int y = printHeaders(0, g, columnScale, edges) + 3;
    for (int r = 0; r < list.rowCount(); ++r) {
        int rowHeight = 0;
        for (int c = 0; c < list.columnCount(); ++c) {
            const int w = paperWidth(c);
            if (w <= 0)
                continue;
            int h = 0;
            printCell(r, c, g, edges.value(c), y, w, h);
            rowHeight = qMax(rowHeight, h);
        }
        y += rowHeight + 2;
        // The row that crosses the limit stays on its page, and the next page begins: after
        // the last row too, so that page holds only the heading row, the lines and the footer.
        if (y + g.fontMetrics().ascent() > lastPixel) {
            // The lines use the headerHeight and lastPixel of the page being left, so they are
            // drawn before the page changes.
            drawColumnLines(g, edges);
            newPage(g);
            y = printHeaders(0, g, columnScale, edges) + 3;
            lastPixel = printFooter(g) - 3;
        }
    }
    drawColumnLines(g, edges);
    // A painter made here is ended, which completes the print job; the caller's painter stays
    // open. The pointer is cleared in both cases, so the next run needs a painter again.
    if (mOwnPainter && Printer == mOwnPainter.get())
        mOwnPainter->end();
    Printer = nullptr;
}

void sbListboxPrinter::printCell(int row, int column, QPainter &g, int x, int y, int width,
                                 int &height)
{
    const QString text = source->cell(row, column);
    QFont font = source->font();
    font.setBold(source->cellBold(row, column));
    font.setItalic(source->cellItalic(row, column));
    font.setUnderline(source->cellUnderline(row, column));
    g.setFont(font);
    const QFontMetrics metrics = g.fontMetrics();
    // At least one line high, so an empty cell still moves the row on.
    height = qMax(wrappedHeight(g, text, width), metrics.height());
    if (row % 2 == 0)
        g.fillRect(x, y, width, height, AlternateColor);
    g.setPen(TextColor);
    const int tw = metrics.horizontalAdvance(text);
    int tx = x + CellPadding;
    // Text wider than its cell falls back to the left padding: with a width of 50 and a text of 60
    // the centred start would be x - 5, so with the default padding x + 4 is used.
    if (source->columnAlignment(column) == 2) {
        tx = int(x + (width - tw) / 2.0);
        if (tx < x)
            tx = x + CellPadding;
    } else if (source->columnAlignment(column) == 3) {
        tx = x + width - tw - CellPadding;
        if (tx < x)
            tx = x + CellPadding;
    }
    drawWrapped(g, tx, y, width, text);
}

int sbListboxPrinter::rightEdge(const QList<int> &edges) const
{
    if (edges.isEmpty())
        return LeftMargin;
    const int last = int(edges.size()) - 1;
    return int(edges.last() + source->columnWidth(last) * double(columnScale));
}

void sbListboxPrinter::drawRule(QPainter &g, int y, int right)
{
    g.setPen(LineColor);
    g.drawLine(LeftMargin, y, right, y);
    g.setPen(TextColor);
}

// Rebuilds edges with one entry per column, also for columns of no width, because Print looks them
// up by column number. Without a heading row, DrawHeader is not called and the rows start at
// TopMargin.
int sbListboxPrinter::printHeaders(int firstColumn, QPainter &g, float scale, QList<int> &edges)
{
    edges.clear();
    int x = LeftMargin;
    for (int c = 0; c < source->columnCount(); ++c) {
        edges.append(x);
        x += int(source->columnWidth(c) * double(scale));
    }
    g.setFont(source->font());
    const int right = rightEdge(edges);
    int top = TopMargin + headerHeight;
    if (!source->hasHeading()) {
        if (DrawLines) {
            drawRule(g, top, right);
            drawRule(g, top, right);
            drawRule(g, lastPixel, right);
        }
        return TopMargin;
    }
    headerHeight = 0;
    if (DrawHeader) {
        const QRect inside(LeftMargin, TopMargin, g.device()->width() - LeftMargin - RightMargin,
                           g.device()->height() - TopMargin - BottomMargin);
        // Saving and restoring keeps the callback's font, pen and clip from reaching the heading
        // row.
        g.save();
        g.setClipRect(inside);
        headerHeight = DrawHeader(g);
        g.restore();
    }
    top = TopMargin + headerHeight;
    x = LeftMargin;
    QFont bold = source->font();
    bold.setBold(true);
    g.setFont(bold);
    int headingHeight = 0;
    for (int c = firstColumn; c < source->columnCount(); ++c) {
        const int w = int(source->columnWidth(c) * double(scale));
        if (w <= 0)
            continue;
        const QString text = source->heading(c);
        const int hh = qMax(wrappedHeight(g, text, w), g.fontMetrics().height());
        headingHeight = qMax(headingHeight, hh);
        const int tw = g.fontMetrics().horizontalAdvance(text);
        const int offset = w > tw ? int(w / 2.0 - tw / 2.0) : CellPadding;
        g.setPen(TextColor);
        drawWrapped(g, x + offset, top, w, text);
        x += w;
    }
    if (DrawLines) {
        drawRule(g, top, right);
        drawRule(g, top + headingHeight, right);
        drawRule(g, lastPixel, right);
    }
    g.setFont(source->font());
    return headingHeight + top;
}

int sbListboxPrinter::printFooter(QPainter &g)
{
    // Counts a page at each call, also with page numbers off, so it must run once per page. Print
    // does not reset the count, so a second run on the same object goes on from the last number.
    ++pageNumber;
    const int height = g.device()->height();
    if (!UsePageNumbers)
        return height - BottomMargin;
    g.setFont(source->font());
    const QRect band(LeftMargin, height - BottomMargin - 28,
                     g.device()->width() - LeftMargin - RightMargin, 28);
    const QString text = QStringLiteral("Page ") + QString::number(pageNumber) + QLatin1Char('.');
    const QFontMetrics metrics = g.fontMetrics();
    const int ty = int(metrics.ascent() + (band.height() - metrics.height()) / 2.0);
    const int tw = metrics.horizontalAdvance(text);
    int tx = 0;
    if (NumberOrientation == 1)
        tx = CellPadding;
    else if (NumberOrientation == 2)
        tx = int((band.width() - tw) / 2.0);
    else if (NumberOrientation == 3)
        tx = band.width() - CellPadding - tw;
    g.save();
    g.translate(band.topLeft());
    g.setClipRect(QRect(0, 0, band.width(), band.height()));
    g.setPen(PageNumberColor);
    // The outline reaches one pixel past the given size, so the size is one less; otherwise the
    // clip would cut off the right and bottom edges.
    g.drawRect(0, 0, band.width() - 1, band.height() - 1);
    g.drawText(tx, ty, text);
    g.restore();
    g.setPen(TextColor);
    return height - BottomMargin - 32;
}

void sbListboxPrinter::drawColumnLines(QPainter &g, const QList<int> &edges)
{
    if (!DrawLines)
        return;
    const int top = TopMargin + headerHeight;
    g.setPen(LineColor);
    for (int x : edges)
        g.drawLine(x, top, x, lastPixel);
    const int right = rightEdge(edges);
    g.drawLine(right, top, right, lastPixel);
    g.setPen(TextColor);
}

void sbListboxPrinter::newPage(QPainter &g)
{
    if (auto *paged = dynamic_cast<QPagedPaintDevice *>(g.device()))
        paged->newPage();
}
