// Printing and the find windows. They are built with their own work; until then the commands
// only record that they ran.
#include "terminal/winTerm.h"

bool winTerm::DoPrint(bool showDialog)
{
    noteHandler(QStringLiteral("DoPrint"), this, showDialog ? 1 : 0);
    return false;
}

void winTerm::DoPageSetup()
{
    noteHandler(QStringLiteral("DoPageSetup"), this);
}

void winTerm::ShowFind()
{
    noteHandler(QStringLiteral("ShowFind"), this);
}

void winTerm::DoFindNext()
{
    noteHandler(QStringLiteral("DoFindNext"), this);
}
