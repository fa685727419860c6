// The application's side of sessions: the session commands, the window opener of the last
// session and the recent-files list's wiring.
#include "app/App.h"
#include "core/TerminalCore.h"

#include "common/FileChooser.h"
#include "common/FileTypes.h"
#include "common/Globals.h"
#include "common/MyMessageDialog.h"
#include "platform/MessageDialog.h"
#include "settings/SettingsFile.h"
#include "stores/RecentFiles.h"
#include "stores/SessionStore.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Opens one line of a session: a restored temporary file keeps its old title and no document.
bool openSessionEntry(const SessionStore::Entry &entry)
{
    // The result tells the store whether this line of the session gave a window.
    winTerm *window = App::instance()->ReadFolderItem(entry.path, false);
    // With Document empty, DoSaveSession counts the window among the unsaved ones, so the
    // temporary path is not written into a new session as its settings file.
    if (window && entry.isTemporary) {
        window->core().flags().Document.clear();
        window->setWindowTitle(entry.title);
    }
    return window != nullptr;
}

} // namespace

// Loads through a store of its own, which needs the opener set before LoadSession is called. At
// most one message appears: either the session could not be loaded at all, or it loaded and the
// store's log lists the errors met on the way.
void App::LoadSession(const QString &file)
{
    if (file.isEmpty())
        return;
    // From here on this path is the current session: Save Session writes to it without asking, and
    // the menu offers to show its location.
    SessionDocument = file;
    SessionStore store;
    store.setWindowOpener(openSessionEntry);
    const QString title = QStringLiteral("Brenvale - Warning");
    if (!store.LoadSession(file)) {
        Globals::MsgBoxNew(QStringLiteral("The session could not be loaded.\n\n") +
                               QDir::toNativeSeparators(file),
                           48, title);
    } else if (!store.errorLog().isEmpty()) {
        Globals::MsgBoxNew(QStringLiteral("There were errors loading the session.\n\n") +
                               store.errorLog(),
                           48, title);
    }
}

// Works in order: offers to save terminals that have no settings file, collects those that have
// one, settles the path, then writes. True is returned only when the session file was written.
bool App::DoSaveSession(bool saveAs)
{
    const QString offered = SessionDocument.isEmpty() ? QStringLiteral("CurrentSession")
                                                      : QFileInfo(SessionDocument).fileName();
    // A terminal counts as saved when its Document is not empty. A session entry is a title with a
    // settings path, so a terminal without a path has nothing to store.
    QList<winTerm *> unsaved;
    for (winTerm *window : App::TerminalWindows()) {
        if (window->core().flags().Document.isEmpty())
            unsaved.append(window);
    }
    if (!unsaved.isEmpty()) {
        Platform::DialogRequest request;
        request.title = QStringLiteral("Brenvale - Warning");
        request.message = QStringLiteral(
            "At least one of the currently open terminals has has never been saved.");
        request.explanation =
            QStringLiteral("All terminals must have saved settings in order to be included in a "
                           "saved session.\nPress \"Continue\" to open save dialogs for terminals "
                           "that have never been saved.");
        request.buttons = {QStringLiteral("Continue..."), QStringLiteral("Cancel")};
        request.defaultButton = 0;
        request.escapeButton = 1;
        request.icon = Platform::DialogIcon::Caution;
        // Cancel skips only the save dialogs. The session is still saved from the terminals that
        // do have a settings file.
        if (Platform::showDialog(request) == 0) {
            for (winTerm *window : std::as_const(unsaved))
                window->SaveSettings(window->windowTitle(), true, false);
        }
    }
    // The terminals are gone through afresh and Document is read again, so the outcome of the save
    // dialogs counts. With three terminals, one of them still without a file, the session gets two
    // entries.
    SessionStore store;
    for (winTerm *window : App::TerminalWindows()) {
        if (!window->core().flags().Document.isEmpty())
            store.AddSession(window->windowTitle(), window->core().flags().Document);
    }
    // An empty session is never written: this returns before a path is asked for, and
    // SessionDocument stays as it was.
    if (store.Count() == 0) {
        ErrorMessage(
            QStringLiteral("Brenvale - Warning"), QStringLiteral("Session cannot be saved"),
            QStringLiteral("There are no Brenvale windows with saved settings"), nullptr, false, 3);
        return false;
    }
    // A path is asked for on Save As or when there is no current session; otherwise the current
    // file is overwritten without a question.
    if (SessionDocument.isEmpty() || saveAs) {
        // The extension is added only to the default name, because a current session's file name
        // already carries its own. With no session the chooser starts at CurrentSession plus the
        // extension; with /home/a/work.x as the session it starts at /home/a/work.x.
        QString start = offered + SettingsFile::sessionExtension;
        if (!SessionDocument.isEmpty())
            start = QFileInfo(SessionDocument).dir().filePath(offered);
        const QString chosen = FileChooser::save(
            nullptr,
            {QStringLiteral("Save Brenvale Session"), QString(),
             QStringLiteral("Select a filename and destination for the Brenvale session")},
            start, QStringLiteral("Brenvale session (*%1)").arg(SettingsFile::sessionExtension));
        // An empty path means that nothing was chosen; the current session is kept.
        if (chosen.isEmpty())
            return false;
        SessionDocument = chosen;
    }
    QString error;
    if (!store.SaveSession(SessionDocument, &error)) {
        // While a script runs no message is opened, and the failure is told by the return value
        // alone.
        if (!ScriptIsRunning)
            ErrorMessage(QStringLiteral("Brenvale - Warning"),
                         QStringLiteral("Error writing session file."),
                         QDir::toNativeSeparators(SessionDocument) +
                             QStringLiteral(" could not be written."),
                         nullptr, false, 3);
        return false;
    }
    return true;
}

void App::DoLoadSession()
{
    const QString chosen = FileChooser::open(
        nullptr,
        {QStringLiteral("Open Brenvale Session"), QString(), QStringLiteral("Select a file")},
        LastSettingsFolder,
        QStringLiteral("Brenvale session (*%1)").arg(SettingsFile::sessionExtension));
    if (chosen.isEmpty())
        return;
    // Remembered only after a real choice, so a cancelled chooser leaves the starting folder
    // alone.
    LastSettingsFolder = QFileInfo(chosen).absolutePath();
    LoadSession(chosen);
}

// Wraps the hook's create function instead of replacing it: the earlier one runs first, and the
// connections are made to what then exists.
void App::installSettingsHooks()
{
    RecentFiles::installApplicationHook();
    // The hook is held by reference, so the assignment below changes the shared one. The capture
    // copies the old function before that assignment, which keeps the new one from calling itself.
    RecentFilesHook &hook = recentFilesHook();
    // The list and the session store exist once the hook's create has run during start-up.
    hook.create = [create = hook.create] {
        // Calling an empty std::function throws, hence the test.
        if (create)
            create();
        App *app = App::instance();
        if (!app)
            return;
        // create may run more than once; the unique connection keeps one chosen item from opening
        // its document twice.
        if (RecentFiles *recent = RecentFiles::application())
            QObject::connect(recent, &RecentFiles::MenuItemSelected, app, &App::OpenRecentDocument,
                             Qt::UniqueConnection);
        // The application's own store gets the same opener as the local one in LoadSession, so
        // both treat temporary files alike.
        if (app->mSessionStore)
            app->mSessionStore->setWindowOpener(openSessionEntry);
    };
}
