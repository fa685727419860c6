#pragma once

#include <QList>
#include <QRect>

class QGridLayout;
class QWidget;

// Lays a container's children out on a grid taken from their design rectangles (set with
// setDesign): controls whose tops lie within a few points share a row, controls whose left edges
// coincide share a column, and the design's gaps become minimum sizes. Text wider on this
// platform than in the design widens its column instead of being cut off.
class DesignLayout
{
public:
    // The child's place in its parent, in points of the design.
    static void setDesign(QWidget *child, const QRect &rect);
    static QRect design(const QWidget *child);
    // Keeps a child out of its parent's grid: it is placed by hand.
    static void leaveOut(QWidget *child);

    // Builds the grid of one container from its direct children that have a design rectangle;
    // `titleHeight` is taken off the top margin where the container draws a title (group boxes).
    static QGridLayout *apply(QWidget *container, const QSize &designSize, int titleHeight = 0);

    // The row and column clusters, exposed for tests: the index of each rectangle's row and
    // column, and how many columns it spans.
    struct Cell
    {
        int row = 0;
        int column = 0;
        int columnSpan = 1;
    };
    static QList<Cell> cells(const QList<QRect> &rects, QList<int> *rowTops = nullptr,
                             QList<int> *columnLefts = nullptr);
};
