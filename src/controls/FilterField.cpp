/*
 * Guards the ways text enters a line edit: typed keys pass through filterRefuses and the key
 * handler, while pasted, middle-clicked and dropped text passes through refusesPastedText. Refused
 * input stops here and the rest goes on to QLineEdit. The paste shortcut and the context menu's
 * paste action share pasteIfAllowed, so both get the same test.
 */
#include "FilterField.h"

#include "KeyText.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

FilterField::FilterField(QWidget *parent)
    : QLineEdit(parent)
{}

bool FilterField::refusesKey(const QString &key)
{
    const bool refused = filterRefuses(key);
    // Called even when the filter has already refused, so the handler sees every key that is
    // judged here.
    const bool handlerRefuses = mKeyDownHandler && mKeyDownHandler(key);
    return refused || handlerRefuses;
}

// True refuses the paste; it does not mean that one was done. A clipboard without text gives
// false.
bool FilterField::EditPaste_Action()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return false;
    return refusesPastedText(data->text());
}

void FilterField::mouseReleaseEvent(QMouseEvent *event)
{
    // A middle click pastes the selection: it passes the same test as a paste.
    if (event->button() == Qt::MiddleButton) {
        const QString selection = QGuiApplication::clipboard()->text(QClipboard::Selection);
        if (refusesPastedText(selection)) {
            event->accept();
            return;
        }
    }
    QLineEdit::mouseReleaseEvent(event);
}

void FilterField::dropEvent(QDropEvent *event)
{
    if (event->mimeData()->hasText() && refusesPastedText(event->mimeData()->text())) {
        event->ignore();
        return;
    }
    QLineEdit::dropEvent(event);
}

void FilterField::pasteIfAllowed()
{
    if (!EditPaste_Action())
        paste();
}

void FilterField::keyPressEvent(QKeyEvent *event)
{
    // The editing shortcuts are menu commands, not typed keys.
    if (event == QKeySequence::Paste) {
        pasteIfAllowed();
        return;
    }
    // These skip refusesKey, so neither the filter nor the handler sees them.
    if (event == QKeySequence::Copy || event == QKeySequence::Cut ||
        event == QKeySequence::SelectAll || event == QKeySequence::Undo ||
        event == QKeySequence::Redo) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString key = KeyText::fromEvent(event);
    if (refusesKey(key)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void FilterField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // After the click that gave the focus has placed the caret.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

void FilterField::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste")) {
            // Drops the action's standard connection first; otherwise one click would also paste
            // without the test.
            action->disconnect();
            connect(action, &QAction::triggered, this, &FilterField::pasteIfAllowed);
        }
    }
    menu->popup(event->globalPos());
}
