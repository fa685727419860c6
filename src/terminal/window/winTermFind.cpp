// Find in the plain and hex views: the two find dialogs, Find Next and the search step.
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/winTerm.h"

#include "capture/FindState.h"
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

// The result is true even when no dialog opens, which happens without installed WindowDialogs or
// in a viewer mode other than 0 and 1. open() returns at once and does not wait for the dialog.
bool winTerm::_FindFind_Action()
{
    noteHandler(QStringLiteral("_FindFind_Action"), this);
    WindowDialogs *dialogs = WindowDialogs::installed();
    QDialog *dialog = nullptr;
    if (dialogs &&
        (core().settings().view.ViewerMode == 0 || core().settings().view.ViewerMode == 1))
        dialog = dialogs->newFindDialog(*this, core().settings().view.ViewerMode == 1);
    if (dialog)
        dialog->open();
    return true;
}

bool winTerm::_FindFindNext_Action()
{
    noteHandler(QStringLiteral("_FindFindNext_Action"), this);
    // Modes other than 0 and 1 count as not empty and skip the beep below. They reach DoFind,
    // which does nothing for them.
    const bool empty = core().settings().view.ViewerMode == 0
                           ? dataViews().txtData()->document()->isEmpty()
                       : core().settings().view.ViewerMode == 1 ? listData()->rowCount() == 0
                                                                : false;
    if ((core().settings().view.ViewerMode == 0 || core().settings().view.ViewerMode == 1) &&
        (empty || mFind->SearchString().isEmpty())) {
        findBeep();
        return true;
    }
    // Must come before DoFind, which passes no position of its own and relies on what mFind holds.
    mFind->next();
    DoFind();
    return true;
}

void winTerm::DoFind()
{
    if (core().settings().view.ViewerMode == 0)
        findInPlainView();
    else if (core().settings().view.ViewerMode == 1)
        findInHexView();
}

std::optional<QString> winTerm::findTitle() const
{
    return WindowTitle();
}

void winTerm::findBeep()
{
    noteHandler(QStringLiteral("Beep"), this);
    QApplication::beep();
}

void winTerm::findInPlainView()
{
    NewEditField *area = dataViews().txtData();
    // characterCount() includes the closing paragraph separator, so one is taken off: a document
    // holding "abc" counts 4, and 3 is passed.
    const QString text = area->plainText(0, area->document()->characterCount() - 1);
    const TextSearch::Result found = mFind->inPlain(text);
    if (!found.found) {
        findBeep();
        return;
    }
    QTextCursor cursor(area->document());
    // The anchor goes to the start and the caret to the end: a match of 4 characters at 10 selects
    // 10 to 14.
    cursor.setPosition(int(found.first));
    cursor.setPosition(int(found.first + found.count), QTextCursor::KeepAnchor);
    area->setTextCursor(cursor);
    // The match's line at the top, unless that would scroll past the newest data.
    const QTextBlock block = area->document()->findBlock(int(found.first));
    // A wrapped paragraph has several lines, and its layout counts positions from the paragraph's
    // start: a match at 130 in a block that begins at 100 is looked up at 30.
    const QTextLine inBlock =
        block.layout()->lineForTextPosition(int(found.first) - block.position());
    const int line = block.firstLineNumber() + (inBlock.isValid() ? inBlock.lineNumber() : 0);
    area->verticalScrollBar()->setValue(
        qMax(0, qMin(line, dataViews().viewScroll().LastScrollPos() - 1)));
}

void winTerm::findInHexView()
{
    HexView *list = listData();
    const QChar placeholder = list->placeholder;
    const TextSearch::Result found = mFind->inHex(list->data(), placeholder);
    if (!found.found) {
        findBeep();
        return;
    }
    // The second argument is the last matched index, not the one after it: 4 bytes from 32 give 32
    // and 35.
    dataViews().ApplySelection(int(found.first), int(found.first + found.count - 1));
    const int perRow = list->bytesPerRow();
    // The bar counts rows: at 16 bytes per row a match at 40 scrolls to row 2. The test avoids a
    // division by zero.
    list->verticalScrollBar()->setValue(perRow > 0 ? int(found.first / perRow) : 0);
    list->viewport()->repaint();
}
