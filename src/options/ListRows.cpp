/*
 * Gives the option pages' lists their shared behaviour: deleting rows by button or key, row
 * spacing, reordering by drag and inserting above the selection. The deletion helpers install
 * event hooks on the list, while the others set it up or change its rows directly.
 */
#include "options/ListRows.h"

#include "common/Globals.h"
#include "controls/NewBevelButton.h"
#include "options/EventHook.h"
#include "options/OptionsListDelegate.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include <algorithm>

namespace ListRows {

void bindDeletion(QObject *context, QTreeWidget *list, NewBevelButton *deleteButton)
{
    QObject::connect(deleteButton, &NewBevelButton::Action, context,
                     [list] { Globals::DeleteSelectedRows(list, true); });
    // Hooked on the viewport, which receives the mouse presses. A press on empty space disables
    // the button; returning false lets the list still handle the press.
    EventHook::install(list->viewport(), [list, deleteButton](QEvent *event) {
        if (event->type() == QEvent::MouseButtonPress) {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            deleteButton->setEnabled(list->itemAt(at) != nullptr);
        }
        return false;
    });
    bindDeleteKeys(list);
}

void bindDeleteKeys(QTreeWidget *list)
{
    EventHook::install(list, [list](QEvent *event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Backspace && key != Qt::Key_Delete)
            return false;
        Globals::DeleteSelectedRows(list, true);
        // True marks the key as handled, so the list does not process it as well.
        return true;
    });
}

void spaceRows(QTreeWidget *list)
{
    list->setItemDelegate(new OptionsListDelegate(list, 1.4));
}

void allowDragReorder(QTreeWidget *list)
{
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    list->setDropIndicatorShown(true);
    list->setDragDropMode(QAbstractItemView::InternalMove);
    list->setDefaultDropAction(Qt::MoveAction);
}

int insertAboveSelection(QTreeWidget *list, QTreeWidgetItem *row)
{
    // Rows take drops only between them, so a drag never nests one row in another.
    row->setFlags(row->flags() & ~Qt::ItemIsDropEnabled);
    // Starts at the end and moves up to the topmost selected row: with rows 4 and 2 selected, the
    // new one goes in at 2.
    int at = list->topLevelItemCount();
    for (QTreeWidgetItem *selected : list->selectedItems())
        at = std::min(at, list->indexOfTopLevelItem(selected));
    list->insertTopLevelItem(at, row);
    return at;
}

} // namespace ListRows
