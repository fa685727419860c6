// Documents and terminal windows: the start-up window, opening settings files as windows, the
// untouched first window, and quitting in order.
#include "app/App.h"

#include "app/FileTypes.h"
#include "app/SessionStore.h"
#include "terminal/winTerm.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

namespace {

// A document's type by its extension; settings files in either form, or sessions.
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

} // namespace

void App::Event_NewDocument()
{
    if (!AppIsStarting) {
        NewTerminal();
        return;
    }
    const bool restored =
        Pref_RestoreLastSession && mSessionStore && mSessionStore->LoadLastSession();
    FirstInstance = restored ? nullptr : NewTerminal();
    AppIsStarting = false;
}

void App::Event_OpenDocument(const QString &path)
{
    if (path.isEmpty())
        return;
    // Sessions open through the session store once the settings code provides it.
    if (kindOf(path) == DocumentKind::Settings)
        LoadItem(path);
}

QWidget *App::NewTerminal()
{
    auto *window = new winTerm;
    // The settings loader applies the default settings once it exists.
    window->ApplySettings(ReadDefaultSettings());
    return window;
}

QWidget *App::ReadFolderItem(const QString &path, bool refresh)
{
    if (path.isEmpty())
        return nullptr;
    const QString wanted = QFileInfo(path).absoluteFilePath();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<winTerm *>(widget);
        if (window && !window->isClosing && !window->Document.isEmpty() &&
            QFileInfo(window->Document).absoluteFilePath().compare(wanted, Qt::CaseInsensitive) ==
                0) {
            window->show();
            window->raise();
            return window;
        }
    }
    if (!QFileInfo::exists(path))
        return nullptr;
    QString text = ReadDefaultSettings();
    if (!ReadSettings(path, text))
        return nullptr;
    auto *window = new winTerm;
    window->Document = wanted;
    window->setWindowTitle(QFileInfo(wanted).fileName());
    window->ApplySettings(text);
    if (refresh)
        window->DoRefresh();
    if (FirstInstance)
        CloseFirstInstance();
    return window;
}

void App::LoadItem(const QString &path)
{
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path)) {
        ReadFolderItem(path, false);
        return;
    }
    if (QCoreApplication::arguments().size() >= 2) {
        ErrorMessage(QStringLiteral("Brenvale - Warning"),
                     QStringLiteral("Error opening settings file."),
                     QFileInfo(path).absoluteFilePath() + QStringLiteral(" does not exist."),
                     nullptr, false, 3);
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
    Quit();
}

bool App::CloseAllWindows(bool appQuitting)
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        QWidget *widget = windows.at(i);
        if (!widget->isVisible())
            continue;
        if (auto *window = qobject_cast<winTerm *>(widget)) {
            if (!window->isClosing && !window->Close(appQuitting))
                return false;
        } else if (!widget->close()) {
            return false;
        }
    }
    return true;
}

void App::Quit()
{
    // A window that refuses to close (its question answered Cancel) keeps the program running.
    if (!CloseAllWindows(true))
        return;
    QCoreApplication::quit();
}

void App::OpenStartupDocuments(const QStringList &arguments)
{
    bool opened = false;
    for (const QString &path : arguments) {
        Event_OpenDocument(path);
        opened = true;
    }
    if (!opened)
        Event_NewDocument();
}
