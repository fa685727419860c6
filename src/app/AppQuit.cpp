// Quitting: the Quit command, the termination signals, automation and the last window closed all
// end the program through Quit, which closes the windows as the quitting application and then
// runs Event_Close.
// From the moment a quit cannot be refused any more, no dialog opens (a message goes to the log).
#include "app/App.h"

#include "menus/Menu.h"
#include "platform/MessageDialog.h"
#include "terminal/window/winTerm.h"
#include "transfer/FileTransferState.h"

#include <QApplication>
#include <QTimer>

void App::DoQuit()
{
    delete mQuitTimer;
    mQuitTimer = new QTimer(this);
    mQuitTimer->setSingleShot(true);
    mQuitTimer->setInterval(100);
    connect(mQuitTimer, &QTimer::timeout, this, &App::QuitApp);
    mQuitTimer->start();
}

void App::QuitApp()
{
    SuppressDialogs = true;
    // The dialogs that were open are rejected: the windows close once the calls that waited in
    // them have returned, not under them.
    if (Platform::refuseDialogs()) {
        QTimer::singleShot(0, this, &App::Quit);
        return;
    }
    Quit();
}

namespace {

// A transfer's progress window belongs to its terminal window: it goes with that window, and
// stays with it for as long as the transfer runs when the window stays (its question answered
// Cancel).
bool isTransferProgress(const QWidget *widget)
{
    auto *window = qobject_cast<winTerm *>(widget->parentWidget());
    return window && window->fileTransfer().progressWindow() == widget;
}

} // namespace

bool App::CloseAllWindows(bool appQuitting)
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        QWidget *widget = windows.at(i);
        if (!widget->isVisible() || isTransferProgress(widget))
            continue;
        if (auto *window = qobject_cast<winTerm *>(widget)) {
            if (!window->isClosing() && !window->Close(appQuitting))
                return false;
        } else if (!widget->close()) {
            return false;
        }
    }
    return true;
}

void App::Quit()
{
    if (mQuitting)
        return;
    mQuitting = true;
    // A window that refuses to close (its question answered Cancel) keeps the program running.
    bool closed = CloseAllWindows(true);
    // A quit without questions (a termination signal) came while a window asked: that question was
    // closed unanswered, and the windows close now without asking.
    if (!closed && SuppressDialogs)
        closed = CloseAllWindows(true);
    mQuitting = closed;
    if (!closed)
        return;
    Platform::refuseDialogs();
    QCoreApplication::quit();
}

void App::QuitWhenNoWindowIsLeft()
{
    if (mQuitting || !Menu::instance()->windowsFrontToBack().isEmpty())
        return;
    Quit();
}

void App::watchLastWindow()
{
    // Qt's own quit on the last window would skip Event_Close's order and also fire when a
    // message box shown before the first window closes; this runs the program's own quit.
    connect(qApp, &QGuiApplication::lastWindowClosed, this,
            [this] { QTimer::singleShot(0, this, &App::QuitWhenNoWindowIsLeft); });
}
