#include "FilterField.h"

#include "KeyText.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

FilterField::FilterField(QWidget *parent)
    : QLineEdit(parent)
{}

bool FilterField::refusesKey(const QString &key)
{
    const bool refused = filterRefuses(key);
    const bool handlerRefuses = mKeyDownHandler && mKeyDownHandler(key);
    return refused || handlerRefuses;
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
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste")) {
            action->disconnect();
            connect(action, &QAction::triggered, this, &FilterField::pasteIfAllowed);
        }
    }
    menu->popup(event->globalPos());
}
