// The line-entry row and the transmit side of the window. Sending is built with the transmit
// work; until then the handlers only record that they ran.
#include "terminal/winTerm.h"

#include "controls/NewBevelButton.h"

#include <QLineEdit>

void winTerm::txtLine_TextChange(QLineEdit *field)
{
    if (TXHistoryIndex == -1)
        CurrentLine = field->text();
    noteHandler(QStringLiteral("txtLine_TextChange"), field);
}

void winTerm::txtLine_Open(QLineEdit *field)
{
    noteHandler(QStringLiteral("txtLine_Open"), field);
}

bool winTerm::txtLine_KeyDown(QLineEdit *field, const QString &)
{
    noteHandler(QStringLiteral("txtLine_KeyDown"), field);
    return false;
}

void winTerm::txThread_Run(TransmitThread *) {}

void winTerm::txMacroThread_Run(TransmitThread *) {}

void winTerm::btnHistory_MenuSelected(NewBevelButton *button, QAction *)
{
    noteHandler(QStringLiteral("btnHistory_MenuSelected"), button);
}

bool winTerm::btnHistory_MouseDown(NewBevelButton *button, int, int)
{
    noteHandler(QStringLiteral("btnHistory_MouseDown"), button);
    return false;
}

void winTerm::ResetTXHistory()
{
    TXHistory.clear();
    TXHistoryIndex = -1;
    noteHandler(QStringLiteral("ResetTXHistory"), this);
}

void winTerm::PasteText()
{
    noteHandler(QStringLiteral("PasteText"), this);
}
