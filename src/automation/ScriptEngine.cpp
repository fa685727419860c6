// Operations on windows as a whole and on the application.
#include "automation/ScriptEngineFrame.h"

#include "common/Globals.h"
#include "menus/Menu.h"
#include "stores/AppState.h"
#include "stores/TerminalStore.h"
#include "terminal/window/TxSender.h"
#include "windows/AboutModule.h"

#include <QDir>
#include <QTimer>

namespace {

TerminalStore *registry()
{
    AppState *app = AppState::instance();
    return app ? app->mTerminalStore.get() : nullptr;
}

qint64 idOf(const QWidget *window)
{
    TerminalStore *store = registry();
    return store && window ? store->LookupID(window) : -1;
}

// Activation of the application through the window waits this long after the window is shown.
constexpr int bringToFrontDelayMs = 200;

} // namespace

winTerm *ScriptEngine::window(qint64 id)
{
    TerminalStore *store = registry();
    return store ? qobject_cast<winTerm *>(store->LookupWindow(id)) : nullptr;
}

qint64 ScriptEngine::SendBacklog()
{
    TerminalStore *store = registry();
    qint64 total = 0;
    for (int index = 0; store && index < store->Count(); ++index) {
        const winTerm *w = window(store->ID(index));
        if (w && w->txSender())
            total += w->txSender()->queuedBytes();
    }
    return total;
}

QString ScriptEngine::fileReference(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0)))
        return QString();
    return QDir::cleanPath(path);
}

qint64 ScriptEngine::LoadSetting(const QString &path)
{
    ScriptNotifier mark;
    const QString file = fileReference(path);
    if (file.isEmpty())
        return -1;
    winTerm *shown = AppState::instance()->ReadFolderItem(file, true);
    return shown ? idOf(shown) : -1;
}

bool ScriptEngine::SaveSetting(qint64 id, const QString &path)
{
    return perWindow(id, false, [&](winTerm &w) {
        const QString file = fileReference(path);
        if (file.isEmpty())
            return false;
        w.Document = file;
        return w.SaveSettings(QString(), false, false);
    });
}

qint64 ScriptEngine::WindowCount()
{
    ScriptNotifier mark;
    return registry() ? registry()->Count() : 0;
}

void ScriptEngine::Quit()
{
    ScriptNotifier mark;
    AppState::instance()->DoQuit();
}

void ScriptEngine::CloseWindow(qint64 id)
{
    perWindow(id, [](winTerm &w) { w.Close(false); });
}

qint64 ScriptEngine::NewWindow()
{
    ScriptNotifier mark;
    return idOf(AppState::instance()->NewTerminal());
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
    return store ? idOf(store->LookupWindow(name)) : -1;
}

void ScriptEngine::ShowWindow(qint64 id)
{
    perWindow(id, [](winTerm &w) {
        w.show();
        w.raise();
    });
}

qint64 ScriptEngine::GetFrontmostWindow()
{
    for (QWidget *shown : Menu::instance()->windowsFrontToBack()) {
        if (qobject_cast<winTerm *>(shown) && shown->isVisible())
            return idOf(shown);
    }
    return -1;
}

void ScriptEngine::SetFrontmostWindow(qint64 id, bool toFront)
{
    perWindow(id, [toFront](winTerm &w) {
        w.show();
        w.raise();
        // The window is the timer's context: one closed meanwhile cancels the call.
        if (toFront)
            QTimer::singleShot(bringToFrontDelayMs, &w, [&w] { Globals::BringToFront(&w); });
    });
}
