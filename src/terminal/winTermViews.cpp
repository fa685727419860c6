// The data views' side of the window: viewer-mode switch, fonts and the views' events.
// Receiving and drawing data is built with the receive work; until then the handlers only record
// that they ran.
#include "terminal/winTerm.h"

#include "controls/NewEditField.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>

void winTerm::SwitchViewerMode(int mode)
{
    QWidget *const views[] = {txtDataWrap(), listData(), figData(), cvData()};
    for (int i = 0; i < 4; ++i) {
        views[i]->setVisible(i == mode);
        views[i]->setEnabled(i == mode);
    }
    txtDataNoWrap()->hide();
    figScrollX()->setVisible(mode == 2);
    figScrollY()->setVisible(mode == 2);
}

void winTerm::SetRefreshInterval(int interval)
{
    ConnectionTimer()->stop();
    ConnectionTimer()->setInterval(qMax(1, interval));
    ConnectionTimer()->setSingleShot(false);
}

void winTerm::ApplyFontSettings()
{
    noteHandler(QStringLiteral("ApplyFontSettings"), this);
}

void winTerm::DoRefresh()
{
    noteHandler(QStringLiteral("DoRefresh"), this);
}

void winTerm::setPauseDisplay(bool paused)
{
    mPauseDisplay = paused;
    noteHandler(QStringLiteral("PauseDisplay"), this, paused ? 1 : 0);
}

bool winTerm::txtDataWrap_KeyDown(NewEditField *field, const QString &key)
{
    noteHandler(QStringLiteral("txtDataWrap_KeyDown"), field);
    return KeyPressed(key);
}

void winTerm::txtDataWrap_DropObject(NewEditField *, const QMimeData *item, Qt::DropAction action)
{
    ProcessFileDrop(item, action);
}

void winTerm::txtDataWrap_Open(NewEditField *field)
{
    field->mWinTerm = this;
    noteHandler(QStringLiteral("txtDataWrap_Open"), field);
}

bool winTerm::txtDataWrap_ContextualMenuAction(NewEditField *, QAction *)
{
    return false;
}

bool winTerm::txtDataWrap_ConstructContextualMenu(NewEditField *, QMenu *, int, int)
{
    return false;
}

bool winTerm::txtDataWrap_MouseWheel(NewEditField *, int, int, int, int)
{
    return false;
}

void winTerm::txtDataWrap_SelChange(NewEditField *) {}

bool winTerm::txtDataNoWrap_KeyDown(NewEditField *field, const QString &key)
{
    noteHandler(QStringLiteral("txtDataNoWrap_KeyDown"), field);
    return KeyPressed(key);
}

void winTerm::txtDataNoWrap_DropObject(NewEditField *, const QMimeData *item, Qt::DropAction action)
{
    ProcessFileDrop(item, action);
}

void winTerm::txtDataNoWrap_Open(NewEditField *field)
{
    field->mWinTerm = this;
    noteHandler(QStringLiteral("txtDataNoWrap_Open"), field);
}

bool winTerm::txtDataNoWrap_ContextualMenuAction(NewEditField *, QAction *)
{
    return false;
}

bool winTerm::txtDataNoWrap_ConstructContextualMenu(NewEditField *, QMenu *, int, int)
{
    return false;
}

bool winTerm::txtDataNoWrap_MouseWheel(NewEditField *, int, int, int, int)
{
    return false;
}

void winTerm::txtDataNoWrap_SelChange(NewEditField *) {}

bool winTerm::listData_CellTextPaint(QTableWidget *, QPainter &, int, int, int, int)
{
    return false;
}

bool winTerm::listData_CellBackgroundPaint(QTableWidget *, QPainter &, int, int)
{
    return false;
}

bool winTerm::listData_CellClick(QTableWidget *, int, int, int, int)
{
    return true;
}

void winTerm::listData_DropObject(QTableWidget *, const QMimeData *item, Qt::DropAction action)
{
    ProcessFileDrop(item, action);
}

bool winTerm::listData_KeyDown(QTableWidget *list, const QString &key)
{
    noteHandler(QStringLiteral("listData_KeyDown"), list);
    return KeyPressed(key);
}

bool winTerm::listData_MouseDown(QTableWidget *list, int, int)
{
    noteHandler(QStringLiteral("listData_MouseDown"), list);
    return false;
}

void winTerm::listData_Open(QTableWidget *list)
{
    noteHandler(QStringLiteral("listData_Open"), list);
}

bool winTerm::listData_MouseWheel(QTableWidget *, int, int, int, int)
{
    return false;
}

void winTerm::listData_MouseDrag(QTableWidget *, int, int) {}

void winTerm::listData_DoubleClick(QTableWidget *) {}

void winTerm::listData_MouseUp(QTableWidget *, int, int) {}

bool winTerm::listData_ContextualMenuAction(QTableWidget *, QAction *)
{
    return false;
}

bool winTerm::listData_ConstructContextualMenu(QTableWidget *, QMenu *, int, int)
{
    return false;
}

bool winTerm::InvisibleCanvas_MouseDown(QWidget *, int, int)
{
    return true;
}

void winTerm::cvData_Open(QWidget *canvas)
{
    noteHandler(QStringLiteral("cvData_Open"), canvas);
}

void winTerm::cvData_Paint(QWidget *, QPainter &) {}

void winTerm::cvData_ScaleFactorChanged(QWidget *)
{
    DoRefresh();
}

bool winTerm::cvData_KeyDown(QWidget *canvas, const QString &key)
{
    noteHandler(QStringLiteral("cvData_KeyDown"), canvas);
    return KeyPressed(key);
}

void winTerm::cvData_DropObject(QWidget *, const QMimeData *item, Qt::DropAction action)
{
    ProcessFileDrop(item, action);
}
