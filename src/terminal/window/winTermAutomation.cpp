// The terminal window's side of automation: redraws that many scripted calls in a row ask for
// are done once, on the next pass of the event loop.
#include "terminal/window/winTerm.h"

#include <QTimer>

void winTerm::DoRefreshLater()
{
    if (mRefreshPending)
        return;
    mRefreshPending = true;
    QTimer::singleShot(0, this, [this] {
        mRefreshPending = false;
        DoRefresh();
    });
}
