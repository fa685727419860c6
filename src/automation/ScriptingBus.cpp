#include "automation/ScriptingBus.h"

#include "automation/ScriptEvent.h"
#include "stores/AppState.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDebug>

namespace {

QVariant replyValue(const std::optional<ScriptValue> &reply)
{
    if (!reply)
        return QVariant::fromValue(QVariantList());
    if (const auto *number = std::get_if<qint64>(&*reply))
        return QVariant::fromValue(qlonglong(*number));
    if (const auto *flag = std::get_if<bool>(&*reply))
        return *flag;
    if (const auto *text = std::get_if<QString>(&*reply))
        return *text;
    if (const auto *bytes = std::get_if<QByteArray>(&*reply))
        return *bytes;
    return QVariant::fromValue(QVariantList());
}

} // namespace

ScriptingBus::ScriptingBus(const QDBusConnection &connection, QObject *parent)
    : QObject(parent)
    , mConnection(connection)
{}

ScriptingBus::~ScriptingBus()
{
    stop();
}

bool ScriptingBus::start()
{
    if (mRunning)
        return true;
    if (!mConnection.isConnected()) {
        logOnce(QStringLiteral("there is no session bus"));
        return false;
    }
    if (!mConnection.registerObject(objectPath(), this, QDBusConnection::ExportScriptableSlots)) {
        logOnce(QStringLiteral("the object path is taken"));
        return false;
    }
    // The running program may hold the name already (it does for its whole life): then
    // switching scripting off later leaves the name with it.
    QDBusConnectionInterface *bus = mConnection.interface();
    const bool ours = bus && bus->serviceOwner(serviceName()).value() == mConnection.baseService();
    if (!mConnection.registerService(serviceName())) {
        mConnection.unregisterObject(objectPath());
        logOnce(serviceName() + QStringLiteral(" is held by another program"));
        return false;
    }
    mOwnsName = !ours;
    mRunning = true;
    return true;
}

void ScriptingBus::stop()
{
    if (!mRunning)
        return;
    if (mOwnsName)
        mConnection.unregisterService(serviceName());
    mConnection.unregisterObject(objectPath());
    mRunning = false;
}

void ScriptingBus::logOnce(const QString &reason)
{
    if (mLogged)
        return;
    mLogged = true;
    qInfo().noquote() << "D-Bus scripting is off:" << reason;
}

QDBusVariant ScriptingBus::HandleEvent(const QString &eventClass, const QString &code,
                                       const QVariantList &arguments)
{
    ScriptEvent event;
    event.items = arguments;
    bool handled = false;
    try {
        handled = AppState::instance()->Event_HandleAppleEvent(&event, eventClass, code);
    } catch (const ScriptEventError &error) {
        sendErrorReply(QDBusError::InvalidArgs, QString::fromStdString(error.what()));
        return QDBusVariant(QVariant(false));
    }
    if (!handled) {
        sendErrorReply(unhandledError(),
                       QStringLiteral("The event %1 %2 was not handled.").arg(eventClass, code));
        return QDBusVariant(QVariant(false));
    }
    return QDBusVariant(replyValue(event.reply));
}
