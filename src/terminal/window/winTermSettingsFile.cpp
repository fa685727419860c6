// The window's settings files: loading a file over the default settings, saving to the
// window's document, to a chosen file or as the default settings, and joining the last session.
#include "terminal/window/winTerm.h"

#include "terminal/window/WindowConnection.h"

#include "common/FileChooser.h"
#include "common/FileLocation.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "platform/Folders.h"
#include "platform/LocalPath.h"
#include "platform/MessageDialog.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsText.h"
#include "stores/AppState.h"
#include "stores/RecentFiles.h"
#include "stores/SessionStore.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowMacros.h"
#include "transmit/MacroModule.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace {

// Both the check for a temporary document and the saving of the defaults ask here, so they agree
// on the folder. Without an application, preferences or a folder set in them, it is the
// application data folder.
QString preferencesFolder()
{
    const AppState *app = AppState::instance();
    if (app && app->Pref && !app->Pref->Dir().isEmpty())
        return app->Pref->Dir();
    return Platform::applicationDataFolder();
}

// Zero stands for no number to show. With 13, the explanation gets a second line, "Error: 13".
QString withErrorNumber(const QString &explanation, int errorNumber)
{
    if (errorNumber == 0)
        return explanation;
    return explanation + QStringLiteral("\nError: ") + QString::number(errorNumber);
}

// The dialog starts beside the current document: with a document in /home/work and the suggestion
// a.txt, at /home/work/a.txt. Without a document the bare suggestion is used. SaveSettings takes
// an empty result as a cancelled save.
QString askForSaveFile(winTerm *window, const QString &suggested)
{
    QString start = suggested;
    if (!window->core().flags().Document.isEmpty())
        start = QFileInfo(window->core().flags().Document).dir().filePath(suggested);
    return FileChooser::save(
        window,
        {QStringLiteral("Save Connection Options"), QString(),
         QStringLiteral("Select a filename and destination for the connection options")},
        start, QStringLiteral("Brenvale settings (*%1)").arg(SettingsFile::settingsExtension));
}

} // namespace

// A window without a document yet is not a temporary one: the empty path is ruled out before the
// folder is compared.
bool winTerm::IsATempDocument() const
{
    return !core().flags().Document.isEmpty() &&
           SettingsFile::isTempDocument(core().flags().Document, preferencesFolder());
}

// A file that cannot be read returns false before anything is applied, so the window keeps its
// settings, document and title. With defaultsOnly the file is not read, and document and title
// stay as they are.
bool winTerm::LoadSettings(const QString &file, bool defaultsOnly)
{
    // The application reads the files and says what could not be read.
    AppState *app = AppState::instance();
    const QString defaults = app->ReadDefaultSettings();
    QString text = defaults;
    if (!defaultsOnly) {
        QString fileText;
        if (!app->ReadSettings(file, fileText))
            return false;
        text = SettingsText::layerOnDefaults(defaults, fileText);
    }
    ApplySettings(text);
    // Cleared after ApplySettings, so that nothing marked while applying counts as a change by the
    // user.
    setContentsChanged(false);
    if (!defaultsOnly) {
        // Qt's own absolute path would lose a name's bytes that are no UTF-8.
        core().flags().Document = LocalPath::absolute(file);
        setWindowTitle(LocalPath::shown(QFileInfo(file).fileName()));
    }
    // preparePort runs before the call, as its argument, so the port's state is known before
    // capture starts, and it runs even when AutoConnect is off.
    startActionsOnOpen(defaultsOnly, connection().preparePort());
    return true;
}

// What the settings ask for once they are in place: capture, connect (only to a port that is
// there) and, a second later, the macro to run on open.
void winTerm::startActionsOnOpen(bool defaultsOnly, bool portReady)
{
    // Capture starts before the connection, which is only posted to the event loop below, so it is
    // set up before the first bytes of that connection arrive.
    if (core().settings().capture.CaptureAutostart)
        capture().StartAutoCapture(defaultsOnly);
    if (connection().AutoConnect()) {
        if (portReady) {
            connection().CheckLineStates(false);
            QTimer::singleShot(0, this, [this] {
                // The window may have begun to close between posting and running; a window already
                // destroyed drops the call, as it is the timer's context.
                if (!mClosing)
                    connection().DoConnect();
            });
        } else {
            core().link().LostPort = true;
        }
    }
    const QString label = core().settings().macros.AutoRunMacro;
    if (label.isEmpty())
        return;
    // The label is resolved now and the entry copied into the timer, so a macro edited during the
    // following second still runs as it was on open.
    const QString entry = MacroModule::FindMacroFromLabel(TxMacros(), label);
    if (entry.isEmpty())
        return;
    // The second counts from here and does not wait for the connection to be made.
    QTimer::singleShot(1000, this, [this, entry] {
        if (!mClosing)
            macros().DoTxMacroFromStr(entry);
    });
}

// The target is the defaults file, a newly chosen file or the current document; defaultFile wins
// over newFile. False means a cancelled dialog or a failed write. Saving the defaults leaves
// document, title and changed mark alone.
bool winTerm::SaveSettings(const QString &name, bool newFile, bool defaultFile)
{
    noteHandler(QStringLiteral("SaveSettings"), this);
    const QString suggested = SettingsFile::suggestedFileName(name);
    QString target;
    if (defaultFile) {
        const QString folder = preferencesFolder();
        QDir().mkpath(folder);
        target = SettingsFile::defaultSettingsPath(folder);
    } else if (core().flags().Document.isEmpty() || newFile) {
        const QString chosen = askForSaveFile(this, suggested);
        if (chosen.isEmpty())
            return false;
        core().flags().Document = QFileInfo(chosen).absoluteFilePath();
        setWindowTitle(QFileInfo(chosen).fileName());
        target = core().flags().Document;
    } else {
        target = core().flags().Document;
    }
    const AppState *app = AppState::instance();
    const bool includeWindowPos = app && app->Pref_DefaultIncludeWindowPos;
    const bool includePort = app && app->Pref_DefaultIncludePort;
    // The parameters say what to omit, hence the negations: Pref_DefaultIncludePort true gives
    // omitPort false. Without an application, defaults are written without position and port. A
    // document always gets both.
    const QString text = defaultFile ? RetrieveSettings(!includeWindowPos, !includePort)
                                     : RetrieveSettings(false, false);
    const SettingsFile::Result written = SettingsFile::write(target, text);
    if (!written.ok()) {
        // A running script gets no dialog that would wait for a user; it has the false result to
        // go by.
        if (!core().flags().ScriptIsRunning)
            AppState::Warn(QStringLiteral("Brenvale - Warning"),
                           QStringLiteral("Error writing settings file."),
                           withErrorNumber(QDir::toNativeSeparators(target) +
                                               QStringLiteral(" could not be written."),
                                           written.errorNumber));
        return false;
    }
    if (defaultFile) {
        if (!core().flags().ScriptIsRunning)
            tellDefaultsSaved(target);
        return true;
    }
    setContentsChanged(false);
    setWindowTitle(LocalPath::shown(QFileInfo(core().flags().Document).fileName()));
    // Temporary documents stay out of the recent files.
    if (!IsATempDocument() && RecentFiles::application())
        RecentFiles::application()->Add(core().flags().Document);
    return true;
}

void winTerm::tellDefaultsSaved(const QString &path)
{
    Platform::DialogRequest request;
    request.title = QStringLiteral("Brenvale (%1)").arg(WindowTitle());
    request.icon = Platform::DialogIcon::Note;
    request.message = QStringLiteral("Default settings saved.");
    request.explanation =
        QDir::toNativeSeparators(path) + QStringLiteral(" has been written successfully.");
    request.buttons = {QStringLiteral("OK"), QStringLiteral("Open File Location...")};
    request.defaultButton = 0;
    request.escapeButton = 0;
    request.parent = this;
    // The answer is the button's index: 1 is the second button, which opens the folder. Escape
    // counts as 0, the OK button, and opens nothing.
    if (Platform::showDialog(request) == 1)
        FileLocation::open(LocalPath::folderOf(path), &AppState::Warn);
}

// With no document yet, this leads to the file dialog, with a name suggested from the title.
void winTerm::DoSave()
{
    SaveSettings(windowTitle(), false, false);
}

void winTerm::StoreSession()
{
    noteHandler(QStringLiteral("StoreSession"), this);
    AppState *app = AppState::instance();
    if (!app || !app->mSessionStore || !app->Pref_RestoreLastSession)
        return;
    // The store gets a pointer to the window's own document path, not a copy. The callback ignores
    // its argument and saves to whatever that path holds when it is called.
    app->mSessionStore->storeWindow(
        WindowTitle(), &core().flags().Document,
        [this](const QString &) { return SaveSettings(QString(), false, false); });
}
