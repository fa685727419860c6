// App: the handler of scripting events of class "RBMS" and the D-Bus service that brings them.
#include "app/App.h"

#include "automation/ScriptEngine.h"
#include "automation/ScriptEvent.h"
#include "automation/ScriptingBus.h"
#include "stores/TerminalStore.h"

// Can be run again whenever the preference changes: the bus object is made once, as a child of
// App, and later calls only start or stop it.
void App::InitializeScripting()
{
    if (!mScriptingBus)
        mScriptingBus = new ScriptingBus(QDBusConnection::sessionBus(), this);
    if (Pref_AppleScriptEnable)
        mScriptingBus->start();
    else
        mScriptingBus->stop();
}

// The preference is tested for each event too, not just when the bus starts. False means the event
// was not handled here.
bool App::Event_HandleAppleEvent(ScriptEvent *event, const QString &eventClass, const QString &code)
{
    if (!Pref_AppleScriptEnable || !event)
        return false;
    if (eventClass.compare(QLatin1String("RBMS"), Qt::CaseInsensitive) != 0)
        return false;
    return HandleRBMS(*event, code);
}

// True means the operation was called. Each check that fails returns false before the call, with
// event.reply untouched.
bool App::HandleRBMS(ScriptEvent &event, const QString &code)
{
    const ScriptEventCodes::Row *row = ScriptEventCodes::find(code);
    if (!row)
        return false;
    const ScriptOperation &operation = *ScriptOperations::find(QLatin1String(row->operation));
    // Too few items refuse the event; surplus items are ignored.
    const qsizetype count = operation.args.size();
    if (event.items.size() < count)
        return false;
    QList<ScriptValue> values(count);
    // With flagAfterCheck set, argument 1 is left unread here and read only after the window
    // lookup has succeeded, so an unknown window is refused first.
    for (qsizetype i = 0; i < count; ++i) {
        if (!(row->flagAfterCheck && i == 1))
            values[i] = ScriptEventCodes::readItem(event.items.at(i), operation.args.at(i));
    }
    if (row->windowCheck && !mTerminalStore->LookupWindow(std::get<qint64>(values.first())))
        return false;
    if (row->flagAfterCheck)
        values[1] = ScriptEventCodes::readItem(event.items.at(1), operation.args.at(1));
    // Modes run from 1 to 4: 0 or 5 is refused before the operation sees it.
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 *mode = std::get_if<qint64>(&values[i]);
        if (operation.args.at(i) == ScriptArg::Mode && (*mode < 1 || *mode > 4))
            return false;
    }
    const ScriptValue result = operation.call(*mScriptEngine, values);
    if (operation.result != ScriptResult::None)
        event.reply = result;
    return true;
}
