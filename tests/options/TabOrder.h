#pragma once

#include <QList>
#include <QWidget>

// The widgets that Tab visits from a start, in order: the focus chain without the widgets that
// take no keyboard focus.
inline QList<QWidget *> tabOrder(QWidget *start, int count)
{
    QList<QWidget *> order{start};
    QWidget *next = start;
    while (order.size() < count) {
        next = next->nextInFocusChain();
        if (next == start)
            break;
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(start->window()))
            order << next;
    }
    return order;
}
