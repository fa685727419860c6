// The data views' side of the window: viewer-mode switch, pause, fonts and the views' events.
#include "terminal/winTerm.h"

#include "app/App.h"
#include "controls/NewEditField.h"
#include "terminal/receive/CircularStringBuffer.h"

#include "terminal/HexView.h"
#include "terminal/ReceiveState.h"
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

// Shows one of four views: 0 plain text, 1 hex, 2 chart, 3 raster. It also ends a pause, redraws
// from the buffer and then puts the selection back.
void winTerm::SwitchViewerMode(int mode)
{
    // A number outside 0 to 3, such as -1 or 4, falls back to plain text, which keeps the index
    // into views valid.
    if (mode < 0 || mode > 3)
        mode = 0;
    // Both text areas are hidden first, because views holds only the one WrapPlainText selects;
    // the other would otherwise stay on screen.
    txtDataWrap()->hide();
    txtDataNoWrap()->hide();
    QWidget *const views[] = {txtData(), listData(), figData(), cvData()};
    for (int i = 0; i < 4; ++i)
        views[i]->setVisible(i == mode);
    listData()->setEnabled(mode == 1);
    if (mode >= 2)
        views[mode]->setEnabled(true);
    figScrollX()->setVisible(mode == 2);
    figScrollY()->setVisible(mode == 2);
    views[mode]->setFocus();
    // The selection carries over only while the plain text is a one-to-one image of the buffer.
    auto [start, end] = HexCharClicked;
    // Compares bytes in the buffer with characters in the area. In UTF-8 "aé" is 3 bytes but 2
    // characters, so byte positions would not fit the text and the selection is dropped.
    const qsizetype bytes = RXBuffer ? RXBuffer->DataLength() : 0;
    if (bytes != txtData()->document()->characterCount() - 1)
        start = end = -1;
    // Must be taken before ViewerMode is overwritten on the next line.
    const bool changed = ViewerMode != mode;
    // Set before the pause ends and the redraw runs, since DisplayData picks the view by this
    // field.
    ViewerMode = mode;
    setPauseDisplay(false);
    DoRefresh();
    update();
    // Comes after the redraw, which replaces the text and leaves the cursor at the end.
    ApplySelection(start, end);
    // Re-applying the mode a window already shows (as applying settings does) changes nothing.
    if (changed)
        setContentsChanged(true);
    UpdateViewButtons();
    UpdatePauseButtons();
}

// Stores the range for every mode but selects text only in the plain view. A negative end means no
// selection, and the cursor goes to the end of the text.
void winTerm::ApplySelection(int first, int last)
{
    HexCharClicked = {first, last};
    if (ViewerMode != 0)
        return;
    QTextCursor cursor(txtData()->document());
    if (first >= 0 && last >= 0) {
        const int length = txtData()->document()->characterCount() - 1;
        cursor.setPosition(qMin(first, length));
        // The last position is inclusive while a cursor's end is exclusive, hence the 1 added: 2
        // to 4 selects three characters. Both ends are clamped to the text length.
        cursor.setPosition(qMin(last + 1, length), QTextCursor::KeepAnchor);
    } else {
        cursor.movePosition(QTextCursor::End);
    }
    txtData()->setTextCursor(cursor);
}

// Starts the timer again even if it was stopped, and begins a full new interval. A negative value
// becomes 0, with which a repeating QTimer fires on every pass of the event loop.
void winTerm::SetRefreshInterval(int interval)
{
    ConnectionTimer()->stop();
    ConnectionTimer()->setInterval(qMax(0, interval));
    ConnectionTimer()->setSingleShot(false);
    ConnectionTimer()->start();
}

void winTerm::ApplyFontSettings()
{
    noteHandler(QStringLiteral("ApplyFontSettings"), this);
}

// Passes the whole buffer to DisplayData, which may still draw nothing when the display is off or
// paused. Without a buffer the call is only recorded.
void winTerm::DoRefresh()
{
    noteHandler(QStringLiteral("DoRefresh"), this);
    if (RXBuffer)
        DisplayData(RXBuffer->Data());
}

// Pausing only sets the flag. Resuming catches up: the direct display appends the bytes held in
// tempRXdataStorage, and other views redraw from the buffer.
void winTerm::setPauseDisplay(bool paused)
{
    // Changed first, because the redraw below goes through DisplayData, which draws most views
    // only when not paused.
    mPauseDisplay = paused;
    noteHandler(QStringLiteral("PauseDisplay"), this, paused ? 1 : 0);
    if (paused)
        return;
    if (usesDirectDisplay()) {
        if (!tempRXdataStorage.isEmpty() && DisplayON)
            AppendTextData(tempRXdataStorage);
        // Emptied even when the display is off and nothing was appended, so the same bytes cannot
        // turn up again at a later resume.
        tempRXdataStorage.clear();
        return;
    }
    // The colour-rendering plain view holds nothing back, so it redraws like every other view.
    tempRXdataStorage.clear();
    DoRefresh();
}

void winTerm::DoPauseDisplay(bool value)
{
    setPauseDisplay(value);
    const App *app = App::instance();
    if (app && app->Pref_SmartPause && PauseDisplay()) {
        QAbstractScrollArea *view =
            ViewerMode == 0 ? static_cast<QAbstractScrollArea *>(txtData()) : listData();
        // With smart pause the view rests one step above the last recorded position, for example
        // 119 for 120. The scroll bar itself limits values below its minimum.
        view->verticalScrollBar()->setValue(LastScrollPos - 1);
    }
    UpdatePauseButtons();
}

// Keys from the text areas, the hex list and the raster canvas all go to KeyPressed, and its
// answer is returned as the handler's own.
bool winTerm::txtDataWrap_KeyDown(NewEditField *field, const QString &key)
{
    noteHandler(QStringLiteral("txtDataWrap_KeyDown"), field);
    return KeyPressed(key);
}

void winTerm::txtDataWrap_DropObject(NewEditField *, const QMimeData *item, Qt::DropAction action)
{
    ProcessFileDrop(item, action);
}

// Gives the field its pointer back to this window; the area without wrapping gets the same in its
// own open handler.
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

bool winTerm::listData_CellTextPaint(HexView *, QPainter &, int, int, int, int)
{
    return false;
}

bool winTerm::listData_CellBackgroundPaint(HexView *, QPainter &, int, int)
{
    return false;
}

// Returns true for every click, whereas the paint handlers above return false.
bool winTerm::listData_CellClick(HexView *, int, int, int, int)
{
    return true;
}

void winTerm::listData_DropObject(HexView *, const QMimeData *item, Qt::DropAction action)
{
    ProcessFileDrop(item, action);
}

bool winTerm::listData_KeyDown(HexView *list, const QString &key)
{
    noteHandler(QStringLiteral("listData_KeyDown"), list);
    return KeyPressed(key);
}

bool winTerm::listData_MouseDown(HexView *list, int, int)
{
    noteHandler(QStringLiteral("listData_MouseDown"), list);
    return false;
}

void winTerm::listData_Open(HexView *list)
{
    noteHandler(QStringLiteral("listData_Open"), list);
}

bool winTerm::listData_MouseWheel(HexView *, int, int, int, int)
{
    return false;
}

void winTerm::listData_MouseDrag(HexView *, int, int) {}

void winTerm::listData_DoubleClick(HexView *) {}

void winTerm::listData_MouseUp(HexView *, int, int) {}

bool winTerm::listData_ContextualMenuAction(HexView *, QAction *)
{
    return false;
}

bool winTerm::listData_ConstructContextualMenu(HexView *, QMenu *, int, int)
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

// Stretches the picture over the whole canvas without keeping its proportions: 100 by 50 on a
// canvas of 400 by 400 is drawn 4 times as wide and 8 times as high. Nothing is drawn while the
// picture is null.
void winTerm::cvData_Paint(QWidget *canvas, QPainter &g)
{
    const QImage &picture = receiveState().pData;
    if (!picture.isNull())
        g.drawImage(QRect(0, 0, canvas->width(), canvas->height()), picture);
}

// Goes back to the received bytes through DoRefresh rather than only repainting the existing
// picture.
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
