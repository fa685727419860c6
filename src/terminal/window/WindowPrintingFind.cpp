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
#include <QTextBlock>
#include <QTextLayout>

bool WindowPrinting::_FindFind_Action()
{
    w.noteHandler(QStringLiteral("_FindFind_Action"), &w);
    WindowDialogs *dialogs = WindowDialogs::installed();
    QDialog *dialog = nullptr;
    if (dialogs &&
        (w.core().settings().view.ViewerMode == 0 || w.core().settings().view.ViewerMode == 1))
        dialog = dialogs->newFindDialog(w, w.core().settings().view.ViewerMode == 1);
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
    if ((w.core().settings().view.ViewerMode == 0 || w.core().settings().view.ViewerMode == 1) &&
        (empty || mFind.SearchString().isEmpty())) {
        findBeep();
        return true;
    }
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
    const QString text = area->plainText(0, area->document()->characterCount() - 1);
    const TextSearch::Result found = mFind.inPlain(text);
    if (!found.found) {
        findBeep();
        return;
    }
    const int start = area->documentPosition(found.first);
    QTextCursor cursor(area->document());
    cursor.setPosition(start);
    cursor.setPosition(area->documentPosition(found.first + found.count), QTextCursor::KeepAnchor);
    area->setTextCursor(cursor);
    // The match's line at the top, unless that would scroll past the newest data.
    const QTextBlock block = area->document()->findBlock(start);
    const QTextLine inBlock = block.layout()->lineForTextPosition(start - block.position());
    const int line = block.firstLineNumber() + (inBlock.isValid() ? inBlock.lineNumber() : 0);
    area->verticalScrollBar()->setValue(
        qMax(0, qMin(line, w.dataViews().viewScroll().LastScrollPos() - 1)));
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
    w.dataViews().ApplySelection(int(found.first), int(found.first + found.count - 1));
    const int perRow = list->bytesPerRow();
    list->verticalScrollBar()->setValue(perRow > 0 ? int(found.first / perRow) : 0);
    list->viewport()->repaint();
}
