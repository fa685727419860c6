/*
 * Keeps one process-wide pointer to the installed dialogs, null until install() sets it.
 */
#include "terminal/window/WindowDialogs.h"

namespace {

WindowDialogs *theDialogs = nullptr;

} // namespace

WindowDialogs *WindowDialogs::installed()
{
    return theDialogs;
}

void WindowDialogs::install(WindowDialogs *dialogs)
{
    theDialogs = dialogs;
}
