// The data views' own work: their fonts, selection and pause, and the events of the plain views,
// the hex view, the raster view and the hidden canvas.
#include "terminal/window/WindowDataViews.h"

#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "stores/AppState.h"
#include "terminal/HexView.h"
#include "terminal/window/ReceiveState.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/WindowToolbar.h"
#include "terminal/window/WindowTransmit.h"
#include "terminal/window/winTerm.h"

#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The characters first to last of the view's text, either way round; nothing for -1.
void selectPlainRange(NewEditField *area, int first, int last)
{
    QTextCursor cursor = area->textCursor();
    if (first >= 0 && last >= 0) {
        // The end handed to selectText is one past the last character, hence the + 1: a range
        // given backwards as 9, 4 selects from 4 up to 10, six characters.
        area->selectText(qMin(first, last), qMax(first, last) + 1);
    } else if (cursor.hasSelection()) {
        // The caret stays where it is, and so does the view.
        QScrollBar *bar = area->verticalScrollBar();
        const int top = bar->value();
        // This cursor is a copy of the area's, so clearing it changes nothing on screen until
        // setTextCursor() hands it back.
        cursor.clearSelection();
        area->setTextCursor(cursor);
        // Setting the cursor can move the view, so the old scroll position goes back last.
        bar->setValue(top);
    }
}

} // namespace

// Keeps a reference and reads nothing from the window yet; the window must outlive this object.
WindowDataViews::WindowDataViews(winTerm &window)
    : w(window)
{}

// Read from the settings at each call, as are HexFontSize and CondenseLines, so a changed setting
// counts at once and nothing here needs updating.
QString WindowDataViews::HexFont() const
{
    return w.core().settings().view.HexFont;
}

int WindowDataViews::HexFontSize() const
{
    return w.core().settings().view.HexFontSize;
}

bool WindowDataViews::CondenseLines() const
{
    return w.core().settings().view.CondenseLines;
}

// Both ends are inclusive and may come in either order; -1 for either clears the selection of the
// plain text. DisplayData comes here after shifting the range by the bytes the buffer dropped.
void WindowDataViews::ApplySelection(int first, int last)
{
    if (w.core().settings().view.ViewerMode == 0)
        selectPlainRange(txtData(), first, last);
    // After the text view, whose own selection change would record its range instead.
    mHexView.setHexCharClicked({first, last});
}

// Takes the size from the settings, so a caller such as ChangeFontSize has to store the new one
// first. A condensed line at 12 points and 96 dots per inch becomes 12 * 96 / 72.0 = 16 pixels
// high.
void WindowDataViews::ApplyTextSize()
{
    // A stored size of 0 means the default and is shown as 12 points.
    const int size =
        w.core().settings().view.TextFontSize > 0 ? w.core().settings().view.TextFontSize : 12;
    // Both areas get the font, so the one not in use is ready when WrapPlainText switches over.
    for (NewEditField *area : {w.txtDataWrap(), w.txtDataNoWrap()}) {
        QFont font = area->font();
        font.setPointSize(size);
        area->setFont(font);
        // Condensed lines are as high as the font size; otherwise the font's own height.
        area->setFixedLineHeight(CondenseLines() ? size * area->logicalDpiY() / 72.0 : 0);
    }
}

void WindowDataViews::DoPauseDisplay(bool value)
{
    w.setPauseDisplay(value);
    const AppState *app = AppState::instance();
    if (app && app->Pref_SmartPause && w.PauseDisplay()) {
        // Mode 0 scrolls the plain area in use; every other mode scrolls the hex list.
        QAbstractScrollArea *view = w.core().settings().view.ViewerMode == 0
                                        ? static_cast<QAbstractScrollArea *>(txtData())
                                        : w.listData();
        // One step above the recorded position: a mark of 40 puts the bar at 39. The -1 that
        // DoClear leaves gives -2, which the scroll bar limits to its minimum.
        view->verticalScrollBar()->setValue(mScroll.LastScrollPos() - 1);
    }
    w.toolbar().UpdatePauseButtons();
}

// The key goes to the transmit side, whose answer is returned unchanged. The other plain area, the
// hex list and the canvas pass their keys the same way.
bool WindowDataViews::txtDataWrap_KeyDown(NewEditField *field, const QString &key)
{
    w.noteHandler(QStringLiteral("txtDataWrap_KeyDown"), field);
    return w.transmit().KeyPressed(key);
}

// What is dropped on a view goes to the transmit side and leaves the received data alone.
void WindowDataViews::txtDataWrap_DropObject(NewEditField *, const QMimeData *item,
                                             Qt::DropAction action)
{
    w.transmit().ProcessFileDrop(item, action);
}

void WindowDataViews::txtDataWrap_Open(NewEditField *field)
{
    w.noteHandler(QStringLiteral("txtDataWrap_Open"), field);
}

bool WindowDataViews::txtDataWrap_ContextualMenuAction(NewEditField *field, QAction *chosen)
{
    PlainTextContextMenuAction(field, chosen);
    return false;
}

bool WindowDataViews::txtDataWrap_ConstructContextualMenu(NewEditField *field, QMenu *menu, int,
                                                          int)
{
    return PlainTextConstructContextMenu(field, menu);
}

// View 0 stands for the plain text in fontZoomWheel and ChangeFontSize, and both plain areas share
// its size; the hex list passes 1.
bool WindowDataViews::txtDataWrap_MouseWheel(NewEditField *, int, int, int, int deltaY)
{
    return fontZoomWheel(0, deltaY);
}

void WindowDataViews::txtDataWrap_SelChange(NewEditField *field)
{
    recordTextSelection(field);
}

bool WindowDataViews::txtDataNoWrap_KeyDown(NewEditField *field, const QString &key)
{
    w.noteHandler(QStringLiteral("txtDataNoWrap_KeyDown"), field);
    return w.transmit().KeyPressed(key);
}

void WindowDataViews::txtDataNoWrap_DropObject(NewEditField *, const QMimeData *item,
                                               Qt::DropAction action)
{
    w.transmit().ProcessFileDrop(item, action);
}

void WindowDataViews::txtDataNoWrap_Open(NewEditField *field)
{
    w.noteHandler(QStringLiteral("txtDataNoWrap_Open"), field);
}

bool WindowDataViews::txtDataNoWrap_ContextualMenuAction(NewEditField *field, QAction *chosen)
{
    PlainTextContextMenuAction(field, chosen);
    return false;
}

bool WindowDataViews::txtDataNoWrap_ConstructContextualMenu(NewEditField *field, QMenu *menu, int,
                                                            int)
{
    return PlainTextConstructContextMenu(field, menu);
}

bool WindowDataViews::txtDataNoWrap_MouseWheel(NewEditField *, int, int, int, int deltaY)
{
    return fontZoomWheel(0, deltaY);
}

void WindowDataViews::txtDataNoWrap_SelChange(NewEditField *field)
{
    recordTextSelection(field);
}

bool WindowDataViews::listData_CellTextPaint(HexView *, QPainter &, int, int, int, int)
{
    return false;
}

bool WindowDataViews::listData_CellBackgroundPaint(HexView *, QPainter &, int, int)
{
    return false;
}

bool WindowDataViews::listData_CellClick(HexView *, int, int, int, int)
{
    return true;
}

void WindowDataViews::listData_DropObject(HexView *, const QMimeData *item, Qt::DropAction action)
{
    w.transmit().ProcessFileDrop(item, action);
}

bool WindowDataViews::listData_KeyDown(HexView *list, const QString &key)
{
    w.noteHandler(QStringLiteral("listData_KeyDown"), list);
    return w.transmit().KeyPressed(key);
}

bool WindowDataViews::listData_MouseDown(HexView *list, int, int)
{
    w.noteHandler(QStringLiteral("listData_MouseDown"), list);
    return false;
}

// The list is given the column width store that mHexView holds, the same state GetMaxNumHexChars
// takes its widths from. It starts with no bytes selected.
void WindowDataViews::listData_Open(HexView *list)
{
    w.noteHandler(QStringLiteral("listData_Open"), list);
    list->setColumnWidthStore(mHexView.columnWidthStore());
    mHexView.clearSelection();
}

bool WindowDataViews::listData_MouseWheel(HexView *, int, int, int, int deltaY)
{
    return fontZoomWheel(1, deltaY);
}

void WindowDataViews::listData_MouseDrag(HexView *, int, int) {}

void WindowDataViews::listData_DoubleClick(HexView *) {}

void WindowDataViews::listData_MouseUp(HexView *, int, int) {}

bool WindowDataViews::listData_ContextualMenuAction(HexView *list, QAction *chosen)
{
    HexViewContextMenuAction(list, chosen);
    return false;
}

bool WindowDataViews::listData_ConstructContextualMenu(HexView *list, QMenu *menu, int, int)
{
    return HexViewConstructContextMenu(list, menu);
}

int WindowDataViews::ConvertListBoxPosToDataIndex(HexView *list, int x, int y, bool wide) const
{
    return list->indexAt(QPoint(x, y), wide);
}

// With Control held the answer is true even if the size stays as it was, as at the end of the
// ladder, so the turn does not scroll the view instead. Only a real change marks the window's
// contents as changed.
bool WindowDataViews::fontZoomWheel(int view, int delta)
{
    if (!AppState::keyboardModifiers().testFlag(Qt::ControlModifier))
        return false;
    if (ChangeFontSize(view, delta))
        w.setContentsChanged(true);
    return true;
}

void WindowDataViews::recordTextSelection(NewEditField *area)
{
    const AppState *app = AppState::instance();
    // In these three cases the recorded range stays as it is. Without an AppState the flicker
    // preference counts as off.
    if ((app && app->Pref_AvoidUIFlicker) || w.core().settings().receive.DirectRXtoTextDisplay ||
        !mDisplayOn)
        return;
    const NewEditField::TextRange range = area->selectedRange();
    // An area whose text was just replaced reports 0, 0: the recorded range must survive that.
    if (range.start == 0 && range.end == 0)
        return;
    // The area's range ends one past its last character, while the recorded one includes it: 3 to
    // 8 is stored as {3, 7}. A caret without a selection, such as 5 to 5, stores {-1, -1}, which
    // means none.
    mHexView.setHexCharClicked(range.end > range.start
                                   ? std::array<int, 2>{int(range.start), int(range.end - 1)}
                                   : std::array<int, 2>{-1, -1});
}

bool WindowDataViews::InvisibleCanvas_MouseDown(QWidget *, int, int)
{
    return true;
}

void WindowDataViews::cvData_Open(QWidget *canvas)
{
    w.noteHandler(QStringLiteral("cvData_Open"), canvas);
}

// Stretches the picture over the whole canvas, whatever its proportions. The picture belongs to
// the receive state and is only read here; while it is null, nothing is drawn.
void WindowDataViews::cvData_Paint(QWidget *canvas, QPainter &g)
{
    const QImage &picture = w.receive().receiveState().pData;
    if (!picture.isNull())
        g.drawImage(QRect(0, 0, canvas->width(), canvas->height()), picture);
}

void WindowDataViews::cvData_ScaleFactorChanged(QWidget *)
{
    // Mode 3 is the raster view; in the other modes a change of scale costs no refresh.
    if (w.core().settings().view.ViewerMode == 3)
        w.DoRefresh();
}

bool WindowDataViews::cvData_KeyDown(QWidget *canvas, const QString &key)
{
    w.noteHandler(QStringLiteral("cvData_KeyDown"), canvas);
    return w.transmit().KeyPressed(key);
}

void WindowDataViews::cvData_DropObject(QWidget *, const QMimeData *item, Qt::DropAction action)
{
    w.transmit().ProcessFileDrop(item, action);
}

// Worked out anew from the list's current font and the first two column widths, so the result can
// change after a font zoom or a change of column width.
int WindowDataViews::GetMaxNumHexChars() const
{
    return HexView::bytesFitting(w.listData()->font(), mHexView.HexColumnWidths()[0],
                                 mHexView.HexColumnWidths()[1]);
}
