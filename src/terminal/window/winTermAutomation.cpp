// The terminal window's side of automation: redraws and toolbar rebuilds that many scripted
// calls in a row ask for are done once, on the next pass of the event loop.
#include "terminal/window/winTerm.h"

#include <QTimer>

namespace {

void oncePerPass(winTerm *window, bool &pending, void (winTerm::*call)())
{
    if (pending)
        return;
    pending = true;
    QTimer::singleShot(0, window, [window, &pending, call] {
        pending = false;
        (window->*call)();
    });
}

} // namespace

void winTerm::DoRefreshLater()
{
    oncePerPass(this, mRefreshPending, &winTerm::DoRefresh);
}

void winTerm::InitializeToolbarLater()
{
    oncePerPass(this, mToolbarRebuildPending, &winTerm::InitializeToolbar);
}
