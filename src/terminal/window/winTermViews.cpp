// The data views' side of the window: viewer-mode switch, pause, fonts and the views' events.
#include "terminal/DirectDisplay.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/winTerm.h"

#include "common/Globals.h"
#include "controls/NewEditField.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "menus/Menu.h"
#include "receive/CircularStringBuffer.h"
#include "stores/AppState.h"
#include "stores/EncodingsStore.h"

#include "terminal/HexView.h"
#include "terminal/ViewFont.h"
#include "terminal/window/ReceiveState.h"
#include <QFontDatabase>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDocument>

namespace {

void setColours(QWidget *widget, const QColor &text, const QColor &background)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::Base, background);
    widget->setPalette(colours);
}

void applyHexFont(QWidget *list, const QFont &font)
{
    if (list->font().family() != font.family() || list->font().pointSize() != font.pointSize())
        list->setFont(font);
}

// The characters first to last, either way round; nothing for -1.
void selectPlainRange(NewEditField *area, int first, int last)
{
    QTextCursor cursor = area->textCursor();
    if (first >= 0 && last >= 0) {
        const int length = area->document()->characterCount() - 1;
        cursor.setPosition(qMin(qMin(first, last), length));
        cursor.setPosition(qMin(qMax(first, last) + 1, length), QTextCursor::KeepAnchor);
        area->setTextCursor(cursor);
    } else if (cursor.hasSelection()) {
        // The caret stays where it is, and so does the view.
        QScrollBar *bar = area->verticalScrollBar();
        const int top = bar->value();
        cursor.clearSelection();
        area->setTextCursor(cursor);
        bar->setValue(top);
    }
}

} // namespace

QString winTerm::HexFont() const
{
    return core().settings().view.HexFont;
}

int winTerm::HexFontSize() const
{
    return core().settings().view.HexFontSize;
}

bool winTerm::CondenseLines() const
{
    return core().settings().view.CondenseLines;
}

QTextCodec *winTerm::plainTextCodec() const
{
    if (const AppState *app = AppState::instance(); app && app->mEncodingsStore)
        return app->mEncodingsStore->GetEncodingFromName(
            core().settings().receive.PlainTextEncoding);
    static const EncodingsStore table;
    return table.GetEncodingFromName(core().settings().receive.PlainTextEncoding);
}

void winTerm::SwitchViewerMode(int mode)
{
    if (mode < 0 || mode > 3)
        mode = 0;
    txtDataWrap()->hide();
    txtDataNoWrap()->hide();
    if (mode == 1)
        applyHexFont(listData(), viewFont(HexFont(), HexFontSize()));
    QWidget *const views[] = {txtData(), listData(), figData(), cvData()};
    for (int i = 0; i < 4; ++i)
        views[i]->setVisible(i == mode);
    listData()->setEnabled(mode == 1);
    if (mode >= 2)
        views[mode]->setEnabled(true);
    // A chart bar shows only while its axis is zoomed.
    figScrollX()->setVisible(mode == 2 && mChartZoom.zoomedX());
    figScrollY()->setVisible(mode == 2 && mChartZoom.zoomedY());
    if (mode < 3)
        moveViewCycleShortcut(mode);
    views[mode]->setFocus();
    // The selection carries over only while the plain text is a one-to-one image of the buffer.
    auto [start, end] = mHexView.HexCharClicked();
    const qsizetype bytes = core().RXBuffer() ? core().RXBuffer()->DataLength() : 0;
    if (bytes != txtData()->document()->characterCount() - 1)
        start = end = -1;
    const bool changed = core().settings().view.ViewerMode != mode;
    core().settings().view.ViewerMode = mode;
    setPauseDisplay(false);
    DoRefresh();
    update();
    ApplySelection(start, end);
    // Re-applying the mode a window already shows (as applying settings does) changes nothing.
    if (changed)
        setContentsChanged(true);
    UpdateViewButtons();
    UpdatePauseButtons();
}

// The cycling shortcut sits on the item of the view that follows: plain, hex, chart, plain.
void winTerm::moveViewCycleShortcut(int mode)
{
    static const QString items[] = {QStringLiteral("ViewPlainText"), QStringLiteral("ViewHex"),
                                    QStringLiteral("ViewChart")};
    Menu *menu = Menu::instance();
    for (int i = 0; i < 3; ++i)
        menu->setShortcutText(items[i],
                              i == (mode + 1) % 3 ? QStringLiteral("CMD-SHIFT-M") : QString());
}

void winTerm::ApplySelection(int first, int last)
{
    if (core().settings().view.ViewerMode == 0)
        selectPlainRange(txtData(), first, last);
    // After the text view, whose own selection change would record its range instead.
    mHexView.setHexCharClicked({first, last});
}

void winTerm::SetRefreshInterval(int interval)
{
    connection().idleTick().wake();
    ConnectionTimer()->stop();
    ConnectionTimer()->setInterval(qMax(0, interval));
    ConnectionTimer()->setSingleShot(false);
    ConnectionTimer()->start();
}

void winTerm::ApplyFontSettings()
{
    const ViewSettings &view = core().settings().view;
    noteHandler(QStringLiteral("ApplyFontSettings"), this);
    for (NewEditField *area : {txtDataWrap(), txtDataNoWrap()})
        area->setFont(viewFont(view.TextFont, view.TextFontSize > 0 ? view.TextFontSize : 12));
    ApplyTextSize();
    for (NewEditField *area : {txtDataWrap(), txtDataNoWrap()})
        setColours(area, view.TextFontColor, view.TextBackgroundColor);
    txtLine()->setFont(viewFont(view.TextFont, view.InputFontSize));
    setColours(txtLine(), view.TextFontColor, view.TextBackgroundColor);
    applyHexFont(listData(), viewFont(HexFont(), HexFontSize()));
}

void winTerm::ApplyTextSize()
{
    const int size =
        core().settings().view.TextFontSize > 0 ? core().settings().view.TextFontSize : 12;
    for (NewEditField *area : {txtDataWrap(), txtDataNoWrap()}) {
        QFont font = area->font();
        font.setPointSize(size);
        area->setFont(font);
        // Condensed lines are as high as the font size; otherwise the font's own height.
        area->setFixedLineHeight(CondenseLines() ? size * area->logicalDpiY() / 72.0 : 0);
    }
}

void winTerm::DoRefresh()
{
    noteHandler(QStringLiteral("DoRefresh"), this);
    if (core().RXBuffer())
        DisplayData(core().RXBuffer()->Data());
}

void winTerm::setPauseDisplay(bool paused)
{
    mPauseDisplay = paused;
    connection().wakeTick();
    noteHandler(QStringLiteral("PauseDisplay"), this, paused ? 1 : 0);
    if (paused)
        return;
    if (usesDirectDisplay()) {
        ReceiveState &state = receiveState();
        if (std::exchange(state.pauseOverflowed, false)) {
            // What was held grew past its limit and went: the ring buffer shows the end of it.
            // The direct display goes on from there, with nothing half-read before it.
            core().rx().tempRXdataStorage.clear();
            state.decoder->reset();
            state.holdBack.flush();
            DoRefresh();
            return;
        }
        if (!core().rx().tempRXdataStorage.isEmpty() && mDisplayOn)
            appendReceivedText(*this, core().rx().tempRXdataStorage);
        core().rx().tempRXdataStorage.clear();
        return;
    }
    // The colour-rendering plain view holds nothing back, so it redraws like every other view.
    core().rx().tempRXdataStorage.clear();
    receiveState().pauseOverflowed = false;
    DoRefresh();
}

void winTerm::DoPauseDisplay(bool value)
{
    setPauseDisplay(value);
    const AppState *app = AppState::instance();
    if (app && app->Pref_SmartPause && PauseDisplay()) {
        QAbstractScrollArea *view = core().settings().view.ViewerMode == 0
                                        ? static_cast<QAbstractScrollArea *>(txtData())
                                        : listData();
        view->verticalScrollBar()->setValue(mScroll.LastScrollPos() - 1);
    }
    UpdatePauseButtons();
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

bool winTerm::txtDataWrap_ContextualMenuAction(NewEditField *field, QAction *chosen)
{
    PlainTextContextMenuAction(field, chosen);
    return false;
}

bool winTerm::txtDataWrap_ConstructContextualMenu(NewEditField *field, QMenu *menu, int, int)
{
    return PlainTextConstructContextMenu(field, menu);
}

bool winTerm::txtDataWrap_MouseWheel(NewEditField *, int, int, int, int deltaY)
{
    return fontZoomWheel(0, deltaY);
}

void winTerm::txtDataWrap_SelChange(NewEditField *field)
{
    recordTextSelection(field);
}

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

bool winTerm::txtDataNoWrap_ContextualMenuAction(NewEditField *field, QAction *chosen)
{
    PlainTextContextMenuAction(field, chosen);
    return false;
}

bool winTerm::txtDataNoWrap_ConstructContextualMenu(NewEditField *field, QMenu *menu, int, int)
{
    return PlainTextConstructContextMenu(field, menu);
}

bool winTerm::txtDataNoWrap_MouseWheel(NewEditField *, int, int, int, int deltaY)
{
    return fontZoomWheel(0, deltaY);
}

void winTerm::txtDataNoWrap_SelChange(NewEditField *field)
{
    recordTextSelection(field);
}

bool winTerm::listData_CellTextPaint(HexView *, QPainter &, int, int, int, int)
{
    return false;
}

bool winTerm::listData_CellBackgroundPaint(HexView *, QPainter &, int, int)
{
    return false;
}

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
    list->setColumnWidthStore(mHexView.columnWidthStore());
    mHexView.clearSelection();
}

bool winTerm::listData_MouseWheel(HexView *, int, int, int, int deltaY)
{
    return fontZoomWheel(1, deltaY);
}

void winTerm::listData_MouseDrag(HexView *, int, int) {}

void winTerm::listData_DoubleClick(HexView *) {}

void winTerm::listData_MouseUp(HexView *, int, int) {}

bool winTerm::listData_ContextualMenuAction(HexView *list, QAction *chosen)
{
    HexViewContextMenuAction(list, chosen);
    return false;
}

bool winTerm::listData_ConstructContextualMenu(HexView *list, QMenu *menu, int, int)
{
    return HexViewConstructContextMenu(list, menu);
}

int winTerm::ConvertListBoxPosToDataIndex(HexView *list, int x, int y, bool wide) const
{
    return list->indexAt(QPoint(x, y), wide);
}

bool winTerm::fontZoomWheel(int view, int delta)
{
    if (!AppState::keyboardModifiers().testFlag(Qt::ControlModifier))
        return false;
    if (ChangeFontSize(view, delta))
        setContentsChanged(true);
    return true;
}

void winTerm::recordTextSelection(NewEditField *area)
{
    const AppState *app = AppState::instance();
    if ((app && app->Pref_AvoidUIFlicker) || core().settings().receive.DirectRXtoTextDisplay ||
        !mDisplayOn)
        return;
    const QTextCursor cursor = area->textCursor();
    const int start = cursor.selectionStart();
    const int length = cursor.selectionEnd() - start;
    // An area whose text was just replaced reports 0, 0: the recorded range must survive that.
    if (start == 0 && length == 0)
        return;
    mHexView.setHexCharClicked(length > 0 ? std::array<int, 2>{start, start + length - 1}
                                          : std::array<int, 2>{-1, -1});
}

bool winTerm::InvisibleCanvas_MouseDown(QWidget *, int, int)
{
    return true;
}

void winTerm::cvData_Open(QWidget *canvas)
{
    noteHandler(QStringLiteral("cvData_Open"), canvas);
}

void winTerm::cvData_Paint(QWidget *canvas, QPainter &g)
{
    const QImage &picture = receiveState().pData;
    if (!picture.isNull())
        g.drawImage(QRect(0, 0, canvas->width(), canvas->height()), picture);
}

void winTerm::cvData_ScaleFactorChanged(QWidget *)
{
    if (core().settings().view.ViewerMode == 3)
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
