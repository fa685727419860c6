// The chart view's handlers. The chart is built with the chart work; until then they only record
// that they ran.
#include "terminal/winTerm.h"

#include <QScrollBar>

void winTerm::figData_Open(QWidget *figure)
{
    noteHandler(QStringLiteral("figData_Open"), figure);
}

void winTerm::figData_MouseMove(QWidget *, int, int) {}

void winTerm::figData_MouseDownFigure(QWidget *, int, int) {}

// Takes the keyboard focus, so that later key presses reach the figure, but returns false like the
// other mouse handlers that leave the event alone.
bool winTerm::figData_MouseDown(QWidget *figure, int, int)
{
    figure->setFocus();
    return false;
}

// Keys typed on the chart go through the window's own KeyPressed, whose result is passed back
// unchanged.
bool winTerm::figData_KeyDown(QWidget *, const QString &key)
{
    return KeyPressed(key);
}

// A drop on the chart is treated as a file drop on the window; the figure itself plays no part.
void winTerm::figData_DropObject(QWidget *, const QMimeData *item, Qt::DropAction action)
{
    ProcessFileDrop(item, action);
}

bool winTerm::figData_ConstructContextualMenu(QWidget *, QMenu *, int, int)
{
    return false;
}

bool winTerm::figData_ContextualMenuAction(QWidget *, QAction *)
{
    return false;
}

bool winTerm::figData_MouseWheel(QWidget *, int, int, int, int)
{
    return false;
}

void winTerm::figScrollX_ValueChanged(QScrollBar *bar)
{
    noteHandler(QStringLiteral("figScrollX_ValueChanged"), bar);
}

void winTerm::figScrollY_ValueChanged(QScrollBar *bar)
{
    noteHandler(QStringLiteral("figScrollY_ValueChanged"), bar);
}

// Only kind is recorded; refresh has no effect here.
void winTerm::ZoomGraph(int kind, bool refresh)
{
    Q_UNUSED(refresh);
    noteHandler(QStringLiteral("ZoomGraph"), this, kind);
}

int winTerm::chartTraceCount() const
{
    return 0;
}

int winTerm::chartFirstTracePoints() const
{
    return 0;
}
