#pragma once

#include "DialogLog.h"
#include "TempConfigHome.h"

#include <QList>
#include <QPointer>

#include <memory>

class App;
class winTerm;

// Opens terminal windows headlessly: the application object with its window registry, the
// configuration home in a temporary folder and every dialog routed to a log. Windows still open
// at the end are closed quietly.
class TerminalFactory
{
public:
    TerminalFactory();
    ~TerminalFactory();

    winTerm *open();
    App &app() { return *mApp; }
    DialogLog &dialogs() { return mDialogs; }

    // Deletes windows that have closed, so their identifiers and objects are gone.
    static void flushDeletes();

private:
    TempConfigHome mHome;
    DialogLog mDialogs;
    std::unique_ptr<App> mApp;
    QList<QPointer<winTerm>> mWindows;
};
