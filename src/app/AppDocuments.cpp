// Documents and terminal windows: the one way a document is opened (menu, toolbar, Open Recent,
// command line and desktop alike), the start-up window and the untouched first window.
#include "app/App.h"

#include "automation/ScriptNotifier.h"
#include "common/FileChooser.h"
#include "common/FileTypes.h"
#include "core/TerminalCore.h"
#include "platform/LocalPath.h"
#include "stores/RecentFiles.h"
#include "stores/SessionStore.h"
#include "stores/TerminalStore.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace {

// A document's type by its extension: settings files in either form, or sessions.
enum class DocumentKind { Settings, Session, Other };

DocumentKind kindOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const FileType *settings = FileTypes::Settings();
    const FileType *legacy = FileTypes::Connection();
    const FileType *session = FileTypes::Session();
    if ((settings && settings->matches(name)) || (legacy && legacy->matches(name)))
        return DocumentKind::Settings;
    if (session && session->matches(name))
        return DocumentKind::Session;
    return DocumentKind::Other;
}

winTerm *windowShowing(const QString &path)
{
    for (winTerm *window : App::TerminalWindows()) {
        if (!window->core().flags().Document.isEmpty() && window->core().flags().Document == path)
            return window;
    }
    return nullptr;
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(LocalPath::shown(LocalPath::absolute(path)));
}

// A document named on a command line that is not there.
void reportMissing(App &app, const QString &path)
{
    app.ErrorMessage(QStringLiteral("Brenvale - Warning"),
                     QStringLiteral("Error opening settings file."),
                     nativePath(path) + QStringLiteral(" does not exist."), nullptr, false, 3);
}

// The blank window that start-up opened gives way to the first file opened while untouched.
void closeUntouchedFirstWindow(winTerm *opened)
{
    App *app = App::instance();
    auto *first = qobject_cast<winTerm *>(app->FirstInstance.data());
    app->FirstInstance = nullptr;
    if (first && first != opened && first->core().flags().Document.isEmpty() &&
        !first->ContentsChanged() && !first->core().link().PortOpen)
        first->close();
}

} // namespace

QList<winTerm *> App::TerminalWindows()
{
    return winTerm::TerminalWindows();
}

void App::Event_OpenDocument(const QString &path)
{
    if (path.isEmpty())
        return;
    switch (kindOf(path)) {
    case DocumentKind::Settings:
        LoadItem(path);
        return;
    case DocumentKind::Session:
        LoadSession(path);
        return;
    case DocumentKind::Other:
        // A foreign file is never read as settings: it would open as a window of defaults.
        ErrorMessage(QStringLiteral("Brenvale - Warning"),
                     QStringLiteral("Error opening settings file."),
                     nativePath(path) + QStringLiteral(" is not a settings or session file."),
                     nullptr, false, 3);
        return;
    }
}

void App::LoadItem(const QString &path)
{
    if (path.isEmpty())
        return;
    if (LocalPath::exists(path)) {
        ReadFolderItem(path, false);
        return;
    }
    if (QCoreApplication::arguments().size() >= 2)
        reportMissing(*this, path);
}

void App::DoOpen()
{
    const QString filter = joinFileTypes({FileTypes::Settings(), FileTypes::Connection()});
    const QString chosen = FileChooser::open(
        nullptr,
        {QStringLiteral("Open Connection Options"), QString(), QStringLiteral("Select a file")},
        LastSettingsFolder, filter);
    if (chosen.isEmpty())
        return;
    LastSettingsFolder = QFileInfo(chosen).absolutePath();
    Event_OpenDocument(chosen);
}

void App::OpenRecentDocument(const QString &file)
{
    if (file.isEmpty())
        return;
    if (LocalPath::exists(file)) {
        Event_OpenDocument(file);
        return;
    }
    ErrorMessage(
        QStringLiteral("Brenvale - Warning"), QStringLiteral("Error opening settings file."),
        QDir::toNativeSeparators(LocalPath::shown(file)) + QStringLiteral(" could not be located."),
        nullptr, false, 3);
}

winTerm *App::NewTerminal()
{
    auto *window = new winTerm;
    // Opened for a script: the new window asks nothing while its settings load.
    std::optional<ScriptNotifier> scripted;
    if (ScriptIsRunning)
        scripted.emplace(&window->core());
    window->LoadSettings(QString(), true);
    return window;
}

int App::TerminalID(const winTerm *window) const
{
    return window && mTerminalStore ? mTerminalStore->LookupID(window) : -1;
}

winTerm *App::ReadFolderItem(const QString &file, bool refresh)
{
    if (file.isEmpty() || !LocalPath::exists(file))
        return nullptr;
    const QString path = LocalPath::absolute(file);
    if (winTerm *open = windowShowing(path)) {
        open->raise();
        open->activateWindow();
        return open;
    }
    auto *window = new winTerm;
    // Opened for a script: the new window asks nothing while its settings load.
    std::optional<ScriptNotifier> scripted;
    if (ScriptIsRunning)
        scripted.emplace(&window->core());
    if (!window->LoadSettings(path, false)) {
        // Nothing was loaded: no window of defaults stays behind for a file that failed. It
        // closes as every window does (leaving the registry at once), without the questions.
        window->core().settings().frame.PreventWindowClosure = false;
        window->Event_Close();
        window->close();
        return nullptr;
    }
    if (refresh)
        window->DoRefresh();
    closeUntouchedFirstWindow(window);
    if (!window->IsATempDocument() && RecentFiles::application())
        RecentFiles::application()->Add(path);
    return window;
}

void App::Event_NewDocument()
{
    const bool starting = AppIsStarting;
    AppIsStarting = false;
    if (starting && Pref_RestoreLastSession && mSessionStore) {
        const qsizetype before = TerminalWindows().size();
        // A last session that brings no window back gets the blank window instead.
        if (mSessionStore->LoadLastSession() && TerminalWindows().size() > before)
            return;
    }
    winTerm *window = NewTerminal();
    if (starting)
        FirstInstance = window;
}

void App::OpenStartupDocuments(const QStringList &files)
{
    // Only the New-document event ends the start.
    for (const QString &file : files)
        Event_OpenDocument(file);
    if (files.isEmpty())
        Event_NewDocument();
}

bool App::TakeHandedDocuments(const QStringList &files)
{
    if (mQuitting)
        return false;
    QTimer::singleShot(0, this, [this, files] { OpenHandedDocuments(files); });
    return true;
}

void App::OpenHandedDocuments(const QStringList &files)
{
    if (files.isEmpty()) {
        Event_NewDocument();
        return;
    }
    // They came from the other start's command line: one that is not there is reported.
    for (const QString &file : files) {
        if (LocalPath::exists(file))
            Event_OpenDocument(file);
        else
            reportMissing(*this, file);
    }
}

void App::DoNew()
{
    Event_NewDocument();
}

void App::ClearFirstInstance(QWidget *window)
{
    if (FirstInstance && FirstInstance == window)
        FirstInstance = nullptr;
}

void App::CloseFirstInstance()
{
    if (!FirstInstance)
        return;
    QPointer<QWidget> first = FirstInstance;
    FirstInstance = nullptr;
    if (auto *window = qobject_cast<winTerm *>(first.data()))
        window->Close();
    else if (first)
        first->close();
}
