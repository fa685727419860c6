// Opening, the close request, closing, title upkeep and the delayed position re-check.
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowStatusBar.h"
#include "terminal/window/WindowToolbar.h"
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "core/TerminalCore.h"
#include "platform/CooperativeThread.h"
#include "platform/LocalPath.h"
#include "platform/MessageDialog.h"
#include "receive/CircularStringBuffer.h"
#include "stores/AppState.h"
#include "stores/TerminalStore.h"
#include "stores/WindowSettings.h"
#include "terminal/toolbar/BetterToolBar.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowMacros.h"
#include "terminal/window/WindowTransfer.h"
#include "terminal/window/WindowTransmit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QSerialPortInfo>
#include <QTimer>

namespace {

// The connection question yields just Close or Cancel, the settings question Save, DontSave or
// Cancel. Both share this type so that Event_CancelClose() can compare by meaning instead of by
// button index.
enum class CloseAnswer { Close, Save, DontSave, Cancel };

// Close questions open now, in any window.
int questionsWaiting = 0;

// Asks one close question. The results that transfers reported meanwhile show once no question
// waits any more, each after the call that asked has returned, and only in a window that stays.
int askBeforeClosing(const Platform::DialogRequest &request)
{
    // Counted before the dialog shows, since another window can ask its own question while this
    // one waits. With two open the count is 2; the first to return brings it to 1 and posts
    // nothing, the second brings it to 0 and posts to the windows.
    ++questionsWaiting;
    const int answer = Platform::showDialog(request);
    if (--questionsWaiting == 0) {
        // The window is also the timer's context object, so a window destroyed before the event
        // loop gets there simply loses its call.
        for (winTerm *window : winTerm::TerminalWindows())
            QTimer::singleShot(0, window, [window] { window->transfer().showHeldResult(); });
    }
    return answer;
}

// The one question asked when an open connection would be closed with the window; a transfer
// that runs in it would end with it, and the question says so.
CloseAnswer askConnectionOpen(winTerm *window)
{
    Platform::DialogRequest request;
    request.title = QStringLiteral("Connection open (%1)").arg(window->WindowTitle());
    request.message =
        QStringLiteral("The connection is still open. Do you really want to close the terminal?");
    request.explanation =
        window->transfer().FileXferRunning()
            ? QStringLiteral("A file transfer is running in this window. Close ends the transfer "
                             "(the other side is told) and closes the connection; Cancel lets "
                             "the transfer go on.")
            : QStringLiteral("The connection will be closed if you close the terminal now.");
    request.buttons = {QStringLiteral("Close"), QStringLiteral("Cancel")};
    request.defaultButton = 0;
    request.escapeButton = 1;
    request.icon = Platform::DialogIcon::Caution;
    request.parent = window;
    // Any answer other than button 0 counts as Cancel, so an unexpected result leaves the window
    // open.
    return askBeforeClosing(request) == 0 ? CloseAnswer::Close : CloseAnswer::Cancel;
}

CloseAnswer askUnsavedSettings(winTerm *window)
{
    Platform::DialogRequest request;
    request.title = QStringLiteral("Unsaved Settings (%1)").arg(window->WindowTitle());
    request.message =
        QStringLiteral("Do you want to save the changes to the settings before closing?");
    request.explanation = QStringLiteral("If you don't save, your changes will be lost. ");
    // The default button, the escape button and the cases below are indexes into this list; a new
    // order here has to be carried over to all three.
    request.buttons = {QStringLiteral("Save"), QStringLiteral("Don't Save"),
                       QStringLiteral("Cancel")};
    request.defaultButton = 0;
    request.escapeButton = 2;
    request.icon = Platform::DialogIcon::Caution;
    request.parent = window;
    switch (askBeforeClosing(request)) {
    case 0:
        return CloseAnswer::Save;
    case 1:
        return CloseAnswer::DontSave;
    default:
        return CloseAnswer::Cancel;
    }
}

} // namespace

// Brings a new window into service in a fixed order: it is registered to get its number for the
// title, then settings are applied, then the parts that read those settings are made, and last the
// timers start.
void winTerm::Event_Open()
{
    toolbar().InitializeToolButtons();
    BetterToolBarModule::UpdateToolButtons(toolbar().toolBarButtons(), true);
    const int id = AppState::instance()->mTerminalStore->AddWindow(this, &core());
    setWindowTitle(QStringLiteral("Untitled_%1").arg(id));
    // Modem-line changes reach the line-state handler from the connection's polls.
    tPort()->RequestLineChangeNotification(true);
    connection().GetBaudRates();
    ApplySettings(QString());
    // Clears the mark after the settings are in, so that applying them does not count as a change
    // to be saved.
    setContentsChanged(false);
    ApplyPreferences();
    transmit().ResetTXHistory();
    // The buffer takes its size from the settings, so it can't be made before ApplySettings() has
    // run.
    core().setRXBuffer(
        std::make_shared<CircularStringBuffer>(core().settings().receive.RXBufferSize));
    statusBar().clearStatusLabels();
    ConnectionTimer()->setSingleShot(false);
    ConnectionTimer()->start();
    // Taken before the device monitor starts, so a port count is already on record at its first
    // tick.
    core().link().PortCount = int(QSerialPortInfo::availablePorts().size());
    DeviceMonitor()->setSingleShot(false);
    DeviceMonitor()->start();
    connection().connectTickWakers();
    // One pass right away, so the window doesn't wait for the first timeout to bring its state up
    // to date.
    connection().ConnectionTimerAction();
}

// Returns true when the window must stay open. The checks run from strongest to weakest: closure
// forbidden, no dialogs possible, connection open, saving without a question, unsaved changes. It
// may disconnect, stop the capture and save on the way, so it is more than a query.
bool winTerm::Event_CancelClose(bool appQuitting)
{
    // Quitting the application overrides the setting; just a single window's close is refused with
    // a beep.
    if (core().settings().frame.PreventWindowClosure && !appQuitting) {
        QApplication::beep();
        return true;
    }
    // Kept for Event_Close(), which stores the session only when the whole application quits.
    mAppQuitting = appQuitting;
    // No question can be put here, so the close goes ahead and the steps for unsaved changes below
    // are not reached.
    if (core().flags().ScriptIsRunning || AppState::instance()->SuppressDialogs) {
        connection().Disconnected(false);
        return false;
    }
    if (core().link().PortOpen) {
        // With AutoDisconnect on, the left side is already false and the question is not asked.
        if (!core().settings().connection.AutoDisconnect &&
            askConnectionOpen(this) == CloseAnswer::Cancel)
            return true;
        connection().Disconnected(false);
        capture().StopCapture();
    }
    // No save question in this mode. A window without a document has no file to save to, so
    // AutoSave passes it over and it closes as it is.
    if (AppState::instance()->Pref_SkipSave) {
        if (AppState::instance()->Pref_AutoSave && !core().flags().Document.isEmpty())
            DoSave();
        return false;
    }
    if (!ContentsChanged())
        return false;
    switch (askUnsavedSettings(this)) {
    case CloseAnswer::Save:
        // A save that fails or is cancelled keeps the window open, so nothing is lost unasked.
        return !SaveSettings(windowTitle(), false, false);
    case CloseAnswer::DontSave:
        return false;
    default:
        return true;
    }
}

void winTerm::Event_Close()
{
    // Set first: should another close request arrive during the steps below, closeEvent() accepts
    // it at once and doesn't run them a second time.
    mClosing = true;
    DeviceMonitor()->stop();
    // A running macro would go on sending into a window that is gone.
    if (Platform::CooperativeThread *macro = transmit().macroThread();
        macro && macro->isRunning()) {
        // The macro is told to abort before its thread is killed.
        macros().AbortMacro();
        macro->kill();
    }
    connection().Disconnected(false);
    // The capture file is closed with the window, however the window was closed.
    if (core().capture().CaptureStream || core().capture().CaptureEnabled)
        capture().StopCapture();
    // Walks from the end, so an entry that leaves the list while it closes doesn't shift the ones
    // still to be visited.
    for (qsizetype i = transmit().sendStringWindows().size() - 1; i >= 0; --i) {
        if (QWidget *sendString = transmit().sendStringWindows().at(i))
            sendString->close();
    }
    AppState::instance()->mTerminalStore->RemoveWindow(this);
    if (mAppQuitting)
        StoreSession();
}

// Runs on each flip of the changed state, in both directions. The title becomes the document's
// file name if there is one, and is then set once more without asterisks and outer spaces.
void winTerm::Event_ContentsChanged()
{
    if (!core().flags().Document.isEmpty())
        setWindowTitle(LocalPath::shown(QFileInfo(core().flags().Document).fileName()));
    setWindowTitle(WindowTitle());
    // Touched: no longer the blank window that opening a settings file would replace.
    if (AppState::instance()->FirstInstance == this)
        AppState::instance()->FirstInstance = nullptr;
}

void winTerm::setContentsChanged(bool changed)
{
    // An unchanged value stops here, so the title is rebuilt once per flip and not on each edit.
    if (mContentsChanged == changed)
        return;
    mContentsChanged = changed;
    Event_ContentsChanged();
}

// Puts the window back at its stored frame if it has drifted from it, and does nothing when
// position and size already match.
void winTerm::UpdateWindowPos()
{
    const QRect &frame = core().settings().frame.WindowPosition;
    if (QRect(x(), y(), width(), height()) == frame)
        return;
    PreferencesNew::ApplyWindowSettings(Prefs::WindowSettings::ofFrame(frame), this, true);
}

bool winTerm::closeQuestionWaiting()
{
    return questionsWaiting > 0;
}

// close() has no way to pass an argument on to closeEvent(), so the quit flag travels in
// mQuitRequest. It is cleared afterwards, or a later close by the user would be taken for a quit.
bool winTerm::Close(bool appQuitting)
{
    mQuitRequest = appQuitting;
    const bool closed = close();
    mQuitRequest = false;
    return closed;
}

void winTerm::closeEvent(QCloseEvent *event)
{
    // Two cases meet here. A window already closing is accepted without a question; a cancelled
    // close is ignored, because mClosing is still false then.
    if (mClosing || Event_CancelClose(mQuitRequest)) {
        event->setAccepted(mClosing);
        return;
    }
    Event_Close();
    event->accept();
}

// Works on the copy that windowTitle() returns, so the shown title stays as it is: "Untitled_2 *"
// gives "Untitled_2".
QString winTerm::WindowTitle() const
{
    return windowTitle().remove(QLatin1Char('*')).trimmed();
}

// Windows that are closing are left out, so callers don't hand work to one that is going away.
QList<winTerm *> winTerm::TerminalWindows()
{
    QList<winTerm *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<winTerm *>(widget);
        if (window && !window->isClosing())
            windows.append(window);
    }
    return windows;
}
