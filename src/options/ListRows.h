#pragma once

class NewBevelButton;
class QObject;
class QTreeWidget;
class QTreeWidgetItem;

// What the dialog's editable lists share: deleting the selected rows, inserting above the
// selection and reordering rows by dragging them.
namespace ListRows {

// A press on a row enables the delete button and a press beside the rows disables it; the
// button, Backspace and Delete remove the selected rows and select the row that took their place.
void bindDeletion(QObject *context, QTreeWidget *list, NewBevelButton *deleteButton);
// Backspace and Delete remove the selected rows; the list takes those keys.
void bindDeleteKeys(QTreeWidget *list);
// Rows somewhat taller than the text with a thin line under each, as the dialog's lists have.
void spaceRows(QTreeWidget *list);
// Rows move by dragging, between other rows only (never into one).
void allowDragReorder(QTreeWidget *list);
// Puts the row above the first selected row, or at the end when none is selected; its index.
int insertAboveSelection(QTreeWidget *list, QTreeWidgetItem *row);

} // namespace ListRows
