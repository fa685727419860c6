// Find in the plain and hex views: the two find dialogs, Find Next and the search step.
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowPrinting.h"

#include "terminal/window/winTerm.h"

#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "stores/AppState.h"
#include "terminal/HexView.h"
#include "terminal/window/WindowDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QScrollBar>

bool WindowPrinting::_FindFind_Action()
{
    w.noteHandler(QStringLiteral("_FindFind_Action"), &w);
    WindowDialogs *dialogs = WindowDialogs::installed();
    QDialog *dialog = nullptr;
    // The flag passed on is true for the hex view. In other view modes, or with no dialogs
    // installed, the pointer stays null and the action still returns true.
    if (dialogs &&
        (w.core().settings().view.ViewerMode == 0 || w.core().settings().view.ViewerMode == 1))
        dialog = dialogs->newFindDialog(w, w.core().settings().view.ViewerMode == 1);
    // open() returns at once, so the action ends while the dialog is still showing.
    if (dialog)
        dialog->open();
    return true;
}

bool WindowPrinting::_FindFindNext_Action()
{
    w.noteHandler(QStringLiteral("_FindFindNext_Action"), &w);
    const bool empty = w.core().settings().view.ViewerMode == 0
                           ? w.dataViews().txtData()->document()->isEmpty()
                       : w.core().settings().view.ViewerMode == 1 ? w.listData()->rowCount() == 0
                                                                  : false;
    // Beeping here leaves before next(), so a failed request does not change the search state.
    // Other view modes pass this test, and DoFind() then does nothing for them.
    if ((w.core().settings().view.ViewerMode == 0 || w.core().settings().view.ViewerMode == 1) &&
        (empty || mFind.SearchString().isEmpty())) {
        findBeep();
        return true;
    }
    // Has to come before DoFind(), which searches from the state held in mFind.
    mFind.next();
    DoFind();
    return true;
}

void WindowPrinting::DoFind()
{
    if (w.core().settings().view.ViewerMode == 0)
        findInPlainView();
    else if (w.core().settings().view.ViewerMode == 1)
        findInHexView();
}

void WindowPrinting::findBeep()
{
    w.noteHandler(QStringLiteral("Beep"), &w);
    QApplication::beep();
}

void WindowPrinting::findInPlainView()
{
    NewEditField *area = w.dataViews().txtData();
    const TextSearch::Result found = mFind.inPlain(area->text(0, area->textLength()));
    if (!found.found) {
        findBeep();
        return;
    }
    // The end is one past the match: 3 characters found at 10 select from 10 to 13.
    area->selectText(found.first, found.first + found.count);
    // The match's line at the top, unless that would scroll past the newest data.
    area->verticalScrollBar()->setValue(qMax(
        0, qMin(area->lineNumberAt(found.first), w.dataViews().viewScroll().LastScrollPos() - 1)));
}

void WindowPrinting::findInHexView()
{
    HexView *list = w.listData();
    const QChar placeholder = list->placeholder;
    const TextSearch::Result found = mFind.inHex(list->data(), placeholder);
    if (!found.found) {
        findBeep();
        return;
    }
    // Here the end is the last byte itself: 3 bytes found at 35 give 35 to 37.
    w.dataViews().ApplySelection(int(found.first), int(found.first + found.count - 1));
    const int perRow = list->bytesPerRow();
    // Whole-number division gives the match's row: byte 35 at 16 per row is row 2. The test keeps
    // a row width of zero from dividing.
    list->verticalScrollBar()->setValue(perRow > 0 ? int(found.first / perRow) : 0);
    // repaint() draws at once instead of waiting for the event loop.
    list->viewport()->repaint();
}
