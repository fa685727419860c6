// The application's side of settings files: opening them as windows, the recent-files list,
// the session commands and the window opener of the last session.
#include "app/App.h"

#include "app/FileChooser.h"
#include "app/FileTypes.h"
#include "app/Globals.h"
#include "app/MyMessageDialog.h"
#include "app/SessionStore.h"
#include "automation/ScriptNotifier.h"
#include "platform/MessageDialog.h"
#include "terminal/settings/RecentFiles.h"
#include "terminal/settings/SettingsFile.h"
#include "terminal/winTerm.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

QList<winTerm *> terminalWindows()
{
    QList<winTerm *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<winTerm *>(widget);
        if (window && !window->isClosing)
            windows.append(window);
    }
    return windows;
}

winTerm *windowShowing(const QString &path)
{
    for (winTerm *window : terminalWindows()) {
        if (!window->Document.isEmpty() && window->Document == path)
            return window;
    }
    return nullptr;
}

bool isSessionFile(const QString &path)
{
    return path.endsWith(SettingsFile::sessionExtension, Qt::CaseInsensitive);
}

// The blank window that start-up opened gives way to the first file opened while untouched.
void closeUntouchedFirstWindow(winTerm *opened)
{
    App *app = App::instance();
    auto *first = qobject_cast<winTerm *>(app->FirstInstance.data());
    app->FirstInstance = nullptr;
    if (first && first != opened && first->Document.isEmpty() && !first->ContentsChanged() &&
        !first->PortOpen)
        first->close();
}

} // namespace

winTerm *App::NewTerminal()
{
    auto *window = new winTerm;
    // Opened for a script: the new window asks nothing while its settings load.
    std::optional<ScriptNotifier> scripted;
    if (ScriptIsRunning)
        scripted.emplace(window);
    window->LoadSettings(QString(), true);
    return window;
}

winTerm *App::ReadFolderItem(const QString &file, bool refresh)
{
    if (file.isEmpty() || !QFileInfo::exists(file))
        return nullptr;
    const QString path = QFileInfo(file).absoluteFilePath();
    if (winTerm *open = windowShowing(path)) {
        open->raise();
        open->activateWindow();
        return open;
    }
    auto *window = new winTerm;
    // Opened for a script: the new window asks nothing while its settings load.
    std::optional<ScriptNotifier> scripted;
    if (ScriptIsRunning)
        scripted.emplace(window);
    if (!window->LoadSettings(path, false)) {
        window->PreventWindowClosure = false;
        window->isClosing = true;
        window->close();
        window->deleteLater();
        return nullptr;
    }
    if (refresh)
        window->DoRefresh();
    closeUntouchedFirstWindow(window);
    if (!window->IsATempDocument() && RecentFiles::application())
        RecentFiles::application()->Add(path);
    return window;
}

void App::OpenRecentDocument(const QString &file)
{
    if (file.isEmpty())
        return;
    if (QFileInfo::exists(file)) {
        ReadFolderItem(file, false);
        return;
    }
    ErrorMessage(QStringLiteral("Brenvale - Warning"),
                 QStringLiteral("Error opening settings file."),
                 QDir::toNativeSeparators(file) + QStringLiteral(" could not be located."), nullptr,
                 false, 3);
}

bool App::OpenDocument(const QString &file)
{
    if (isSessionFile(file)) {
        LoadSession(file);
        return true;
    }
    return ReadFolderItem(file, false) != nullptr;
}

void App::LoadSession(const QString &file)
{
    if (file.isEmpty())
        return;
    SessionDocument = file;
    SessionStore store;
    store.setWindowOpener([this](const SessionStore::Entry &entry) {
        return ReadFolderItem(entry.path, false) != nullptr;
    });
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

void App::Event_NewDocument()
{
    const bool starting = AppIsStarting;
    AppIsStarting = false;
    if (starting && Pref_RestoreLastSession && mSessionStore && mSessionStore->LoadLastSession())
        return;
    winTerm *window = NewTerminal();
    if (starting)
        FirstInstance = window;
}

void App::OpenStartupDocuments(const QStringList &files)
{
    // Only the New-document event ends the start.
    bool opened = false;
    for (const QString &file : files)
        opened = OpenDocument(file) || opened;
    if (!opened)
        Event_NewDocument();
}

bool App::DoSaveSession(bool saveAs)
{
    const QString offered = SessionDocument.isEmpty() ? QStringLiteral("CurrentSession")
                                                      : QFileInfo(SessionDocument).fileName();
    QList<winTerm *> unsaved;
    for (winTerm *window : terminalWindows()) {
        if (window->Document.isEmpty())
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
        if (Platform::showDialog(request) == 0) {
            for (winTerm *window : std::as_const(unsaved))
                window->SaveSettings(window->windowTitle(), true, false);
        }
    }
    SessionStore store;
    for (winTerm *window : terminalWindows()) {
        if (!window->Document.isEmpty())
            store.AddSession(window->windowTitle(), window->Document);
    }
    if (store.Count() == 0) {
        ErrorMessage(
            QStringLiteral("Brenvale - Warning"), QStringLiteral("Session cannot be saved"),
            QStringLiteral("There are no Brenvale windows with saved settings"), nullptr, false, 3);
        return false;
    }
    if (SessionDocument.isEmpty() || saveAs) {
        QString start = offered + SettingsFile::sessionExtension;
        if (!SessionDocument.isEmpty())
            start = QFileInfo(SessionDocument).dir().filePath(offered);
        const QString chosen = FileChooser::save(
            nullptr, QStringLiteral("Save Brenvale Session"), start,
            QStringLiteral("Brenvale session (*%1)").arg(SettingsFile::sessionExtension));
        if (chosen.isEmpty())
            return false;
        SessionDocument = chosen;
    }
    QString error;
    if (!store.SaveSession(SessionDocument, &error)) {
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
        nullptr, QStringLiteral("Open Brenvale Session"), LastSettingsFolder,
        QStringLiteral("Brenvale session (*%1)").arg(SettingsFile::sessionExtension));
    if (chosen.isEmpty())
        return;
    LastSettingsFolder = QFileInfo(chosen).absolutePath();
    LoadSession(chosen);
}

void App::installSettingsHooks()
{
    RecentFiles::installApplicationHook();
    RecentFilesHook &hook = recentFilesHook();
    // The list and the session store exist once the hook's create has run during start-up.
    hook.create = [create = hook.create] {
        if (create)
            create();
        App *app = App::instance();
        if (!app)
            return;
        if (RecentFiles *recent = RecentFiles::application())
            QObject::connect(recent, &RecentFiles::MenuItemSelected, app, &App::OpenRecentDocument,
                             Qt::UniqueConnection);
        if (app->mSessionStore) {
            app->mSessionStore->setWindowOpener([app](const SessionStore::Entry &entry) {
                winTerm *window = app->ReadFolderItem(entry.path, false);
                if (window && entry.isTemporary) {
                    window->Document.clear();
                    window->setWindowTitle(entry.title);
                }
                return window != nullptr;
            });
        }
    };
}
