/*
 * Turns a Qt key event into the text the key handlers compare, with a fixed character for the
 * control keys and Qt's own text for the rest.
 */
#include "KeyText.h"

#include <QKeyEvent>

QString KeyText::fromEvent(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Home:
        return QString(Home);
    // Qt reports the keypad's Enter apart from Return, so handlers get 3 for one and 13 for the
    // other.
    case Qt::Key_Enter:
        return QString(Enter);
    case Qt::Key_End:
        return QString(End);
    case Qt::Key_Backspace:
        return QString(Backspace);
    case Qt::Key_Tab:
        return QString(Tab);
    case Qt::Key_Return:
        return QString(Return);
    case Qt::Key_Escape:
        return QString(Escape);
    case Qt::Key_Left:
        return QString(Left);
    case Qt::Key_Right:
        return QString(Right);
    case Qt::Key_Up:
        return QString(Up);
    case Qt::Key_Down:
        return QString(Down);
    case Qt::Key_Delete:
        return QString(Delete);
    default:
        return event->text();
    }
}
