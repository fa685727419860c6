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

void App::Event_OpenDocument(const QString &path)
{
    if (path.isEmpty())
        return;
    // Sessions open through the session store once the settings code provides it.
    if (kindOf(path) == DocumentKind::Settings)
        LoadItem(path);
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

