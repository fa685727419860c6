/*
 * Builds the application object with an empty window store, hands out windows and closes the
 * leftovers while that object still lives.
 */
#include "TerminalFactory.h"

#include "app/App.h"
#include "core/TerminalCore.h"
#include "stores/TerminalStore.h"
#include "terminal/window/winTerm.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

TerminalFactory::TerminalFactory()
    : mApp(std::make_unique<App>())
{
    mApp->mTerminalStore = std::make_unique<TerminalStore>();
}

TerminalFactory::~TerminalFactory()
{
    mApp->SuppressDialogs = true;
    // A window may be gone already; its QPointer is then null and is skipped.
    for (const QPointer<winTerm> &window : std::as_const(mWindows)) {
        if (window) {
            window->core().settings().frame.PreventWindowClosure = false;
            window->close();
        }
    }
    // Runs pending deletions now, before the members, mApp among them, are destroyed.
    flushDeletes();
}

winTerm *TerminalFactory::open()
{
    auto *window = new winTerm;
    mWindows.append(window);
    return window;
}

void TerminalFactory::flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
