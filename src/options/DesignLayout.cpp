/*
 * Turns fixed design rectangles into a resizable grid. Each rectangle rides on its widget as the
 * dynamic property "designRect", so no separate table is kept. apply gathers the direct children
 * that carry one, cells turns their coordinates into row and column numbers, and apply then
 * derives minimum sizes, stretches and margins from the same clusters. The rectangles must be set
 * before apply runs, because it reads them only once.
 */
#include "options/DesignLayout.h"

#include <QGridLayout>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int RowTolerance = 6;    // tops this close share a row
constexpr int ColumnTolerance = 4; // left edges this close share a column

// Sorted cluster starts of a set of coordinates.
QList<int> clusters(QList<int> values, int tolerance)
{
    // Sorting first lets one pass suffice. Distance is measured from a cluster's start, not from
    // the previous value: with tolerance 6, tops 10, 14 and 17 give starts 10 and 17.
    std::sort(values.begin(), values.end());
    QList<int> starts;
    for (int v : values) {
        if (starts.isEmpty() || v > starts.last() + tolerance)
            starts << v;
    }
    return starts;
}

// Group boxes and lists take the whole width of their cells; the other controls keep theirs.
bool fillsCell(const QWidget *child)
{
    return child->inherits("QGroupBox") || child->inherits("QAbstractItemView") ||
           child->inherits("QPlainTextEdit");
}

// Picks the last start not above the value, which relies on the starts being in ascending order.
int clusterOf(const QList<int> &starts, int value)
{
    int index = 0;
    for (int i = 0; i < starts.size(); ++i) {
        if (value >= starts.at(i))
            index = i;
    }
    return index;
}

} // namespace

void DesignLayout::setDesign(QWidget *child, const QRect &rect)
{
    child->setProperty("designRect", rect);
}

void DesignLayout::leaveOut(QWidget *child)
{
    // An invalid QVariant removes the dynamic property, so the isValid test in apply skips this
    // child.
    child->setProperty("designRect", QVariant());
}

QRect DesignLayout::design(const QWidget *child)
{
    return child->property("designRect").toRect();
}

QList<DesignLayout::Cell> DesignLayout::cells(const QList<QRect> &rects, QList<int> *rowTops,
                                              QList<int> *columnLefts)
{
    QList<int> tops, lefts;
    for (const QRect &r : rects) {
        tops << r.top();
        lefts << r.left();
    }
    const QList<int> rows = clusters(tops, RowTolerance);
    const QList<int> columns = clusters(lefts, ColumnTolerance);
    QList<Cell> result;
    for (const QRect &r : rects) {
        Cell cell{clusterOf(rows, r.top()), clusterOf(columns, r.left()), 1};
        // Widens the cell over each later column that begins clearly inside the rectangle. With
        // columns 10, 28 and 137, a rectangle at 10 of width 200 has right() 209, and both 28 and
        // 137 lie below 205, so it spans three.
        while (cell.column + cell.columnSpan < columns.size() &&
               columns.at(cell.column + cell.columnSpan) < r.right() - ColumnTolerance)
            ++cell.columnSpan;
        result << cell;
    }
    if (rowTops)
        *rowTops = rows;
    if (columnLefts)
        *columnLefts = columns;
    return result;
}

QGridLayout *DesignLayout::apply(QWidget *container, const QSize &designSize, int titleHeight)
{
    QList<QWidget *> children;
    QList<QRect> rects;
    for (QObject *object : container->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child && child->property("designRect").isValid()) {
            children << child;
            rects << design(child);
        }
    }
    QList<int> rowTops, columnLefts;
    const QList<Cell> placed = cells(rects, &rowTops, &columnLefts);
    auto *grid = new QGridLayout(container);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    // Leaves before the calls to first() below, which need at least one row and column.
    if (children.isEmpty())
        return grid;
    int right = 0, bottom = 0;
    QList<int> rowHeights(rowTops.size(), 0);
    for (int i = 0; i < children.size(); ++i) {
        const Cell &c = placed.at(i);
        // Grid rows 2k are the gaps above design row k, rows 2k+1 the controls.
        grid->addWidget(children.at(i), 2 * c.row + 1, c.column, 1, c.columnSpan,
                        fillsCell(children.at(i)) ? Qt::Alignment()
                                                  : Qt::AlignLeft | Qt::AlignVCenter);
        rowHeights[c.row] = std::max(rowHeights[c.row], rects.at(i).height());
        right = std::max(right, rects.at(i).right() + 1);
        bottom = std::max(bottom, rects.at(i).bottom() + 1);
    }
    for (int k = 0; k < rowTops.size(); ++k) {
        // The gap runs from the bottom of the tallest control in the row above: tops 26 and 56
        // with height 20 leave 10. Overlapping rows are clamped to 0.
        const int previousBottom = k == 0 ? rowTops.first() : rowTops.at(k - 1) + rowHeights[k - 1];
        grid->setRowMinimumHeight(2 * k, std::max(0, rowTops.at(k) - previousBottom));
        grid->setRowMinimumHeight(2 * k + 1, rowHeights[k]);
    }
    for (int j = 0; j + 1 < columnLefts.size(); ++j)
        grid->setColumnMinimumWidth(j, columnLefts.at(j + 1) - columnLefts.at(j));
    grid->setColumnStretch(int(columnLefts.size()) - 1, 1);
    // This index lies one past the last control row, so spare height collects below the controls
    // instead of spreading them apart.
    grid->setRowStretch(2 * int(rowTops.size()), 1);
    grid->setContentsMargins(columnLefts.first(), std::max(0, rowTops.first() - titleHeight),
                             std::max(0, designSize.width() - right),
                             std::max(0, designSize.height() - bottom));
    return grid;
}
