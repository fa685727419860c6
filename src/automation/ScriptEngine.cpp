// Operations on windows as a whole and on the application.
#include "automation/ScriptEngineFrame.h"

#include "menus/Menu.h"
#include "stores/AppState.h"
#include "stores/TerminalStore.h"
#include "windows/AboutModule.h"

#include <QDir>

namespace {

// Null while there is no application object. The store stays owned by AppState, so callers must
// not delete it.
TerminalStore *registry()
{
    AppState *app = AppState::instance();
    return app ? app->mTerminalStore.get() : nullptr;
}

// Gives -1 for a null window as well, so a failed window lookup can be passed straight in.
qint64 idOf(const QWidget *window)
{
    TerminalStore *store = registry();
    return store && window ? store->LookupID(window) : -1;
}

} // namespace

TerminalCore *ScriptEngine::terminal(qint64 id)
{
    TerminalStore *store = registry();
    // The cast gives null for a missing core and for one of another class, so callers need just
    // one test.
    return store ? qobject_cast<TerminalCore *>(store->LookupCore(id)) : nullptr;
}

qint64 ScriptEngine::SendBacklog()
{
    TerminalStore *store = registry();
    qint64 total = 0;
    // The store is tested in the loop condition, so without one the total is 0. A window without a
    // terminal or front end adds nothing.
    for (int index = 0; store && index < store->Count(); ++index) {
        const TerminalCore *t = terminal(store->ID(index));
        if (t && t->frontEnd())
            total += t->frontEnd()->queuedBytes();
    }
    return total;
}

QString ScriptEngine::fileReference(const QString &path)
{
    // System calls end a path at a NUL, so such text would name another file than the one given.
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0)))
        return QString();
    // Works on the text alone: "/tmp/../home/a" becomes "/home/a", and the file need not exist.
    return QDir::cleanPath(path);
}

qint64 ScriptEngine::LoadSetting(const QString &path)
{
    // There is no window to look up yet, so perWindow cannot be used. The mark is a named local so
    // that it lasts until the return and covers the whole load.
    ScriptNotifier mark;
    const QString file = fileReference(path);
    if (file.isEmpty())
        return -1;
    AppState *app = AppState::instance();
    return app->TerminalID(app->ReadFolderItem(file, true));
}

bool ScriptEngine::SaveSetting(qint64 id, const QString &path)
{
    return perWindow(id, false, [&](TerminalCore &t) {
        const QString file = fileReference(path);
        if (file.isEmpty())
            return false;
        // Must come before the save, which is given an empty path. The window keeps the new
        // document here even when the save returns false.
        t.flags().Document = file;
        return t.frontEnd()->SaveSettings(QString(), false, false);
    });
}

qint64 ScriptEngine::WindowCount()
{
    ScriptNotifier mark;
    // Without a store the answers here and below are neutral: 0, -1 or an empty name.
    return registry() ? registry()->Count() : 0;
}

void ScriptEngine::Quit()
{
    ScriptNotifier mark;
    AppState::instance()->DoQuit();
}

void ScriptEngine::CloseWindow(qint64 id)
{
    perWindow(id, [](TerminalCore &t) { t.frontEnd()->Close(false); });
}

qint64 ScriptEngine::NewWindow()
{
    ScriptNotifier mark;
    AppState *app = AppState::instance();
    // The inner call runs first, so the identifier is asked for once the window has been made.
    return app->TerminalID(app->NewTerminal());
}

qint64 ScriptEngine::WindowID(qint64 index)
{
    ScriptNotifier mark;
    return registry() ? registry()->ID(index) : -1;
}

QString ScriptEngine::WindowName(qint64 index)
{
    ScriptNotifier mark;
    return registry() ? registry()->WindowName(index) : QString();
}

qint64 ScriptEngine::IndexOfWindowID(qint64 id)
{
    return registry() ? registry()->IndexOfID(id) : -1;
}

void ScriptEngine::RescanSerialPorts()
{
    AppState::instance()->GetSerialPorts(true, false);
}

qint64 ScriptEngine::SerialPortCount()
{
    return AppState::instance()->Ports.size();
}

QString ScriptEngine::SerialPortName(qint64 index)
{
    const QList<PortObject> &ports = AppState::instance()->Ports;
    // The index comes from outside and QList::at() requires one in range, so a negative or too
    // large one gives an empty name.
    return index >= 0 && index < ports.size() ? ports.at(index).Name : QString();
}

QString ScriptEngine::BrenvaleVersion()
{
    return AboutModule::ShortVersionString();
}

qint64 ScriptEngine::WindowIDfromName(const QString &name)
{
    ScriptNotifier mark;
    TerminalStore *store = registry();
    // An unknown name and a missing store both end as an identifier lookup that fails, not as an
    // error.
    return store ? idOf(store->LookupWindow(name)) : -1;
}

void ScriptEngine::ShowWindow(qint64 id)
{
    perWindow(id, [](TerminalCore &t) { t.frontEnd()->ShowWindow(false); });
}

qint64 ScriptEngine::GetFrontmostWindow()
{
    // The list runs front to back, so the first visible terminal window is the answer; other
    // windows and hidden ones are passed over.
    for (QWidget *shown : Menu::instance()->windowsFrontToBack()) {
        // By class name: automation does not see the window class itself.
        if (shown->inherits("winTerm") && shown->isVisible())
            return idOf(shown);
    }
    return -1;
}

void ScriptEngine::SetFrontmostWindow(qint64 id, bool toFront)
{
    // With toFront false this makes the same call as ShowWindow() above.
    perWindow(id, [toFront](TerminalCore &t) { t.frontEnd()->ShowWindow(toFront); });
}
