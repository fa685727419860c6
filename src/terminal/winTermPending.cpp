// Operations of other parts that this window calls before those parts are built. Each stands in
// until its owner's work is merged.
#include "terminal/winTerm.h"

// Stands in until the options dialog is built: no dialog is open to show a page of.
void winTerm::showOptionsPage(const QString &)
{
    noteHandler(QStringLiteral("showOptionsPage"), this);
}
