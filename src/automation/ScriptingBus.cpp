/*
 * Offers the scripting events on a D-Bus connection and answers each with exactly one hand-sent
 * message. HandleEvent answers most events at once through answer, which runs the application's
 * handler and turns its outcome into a reply or an error. Writes that meet full send queues go
 * into mWaiting, and answerWaiting works them off in order, driven by mRetry. mWaitingBytes must
 * equal the sum of the waiting events' bytes. start claims the object path and the name, and stop
 * gives them up.
 */
#include "automation/ScriptingBus.h"

#include "automation/ScriptEngine.h"
#include "automation/ScriptEvent.h"
#include "automation/ScriptOperation.h"
#include "stores/AppState.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDebug>
#include <QTimer>

namespace {

QVariant replyValue(const std::optional<ScriptValue> &reply)
{
    // D-Bus cannot carry an invalid variant, so an answer without a value is sent as an empty
    // list.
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

// What a write carries, as far as it is counted against the bound of waiting writes.
qint64 argumentBytes(const QVariantList &arguments)
{
    // Text is counted at three bytes per UTF-16 unit, the most UTF-8 can need, to spare a
    // conversion: "aé" counts 6 though it takes 3.
    qint64 bytes = 0;
    for (const QVariant &item : arguments) {
        const QVariant plain = item.metaType() == QMetaType::fromType<QDBusVariant>()
                                   ? item.value<QDBusVariant>().variant()
                                   : item;
        if (plain.typeId() == QMetaType::QByteArray)
            bytes += plain.toByteArray().size();
        else if (plain.typeId() == QMetaType::QString)
            bytes += plain.toString().size() * 3; // as UTF-8, at most
    }
    return bytes;
}

} // namespace

ScriptingBus::ScriptingBus(const QDBusConnection &connection, QObject *parent)
    : QObject(parent)
    , mConnection(connection)
    , mRetry(new QTimer(this))
{
    // A write that waits for room looks again this often.
    mRetry->setInterval(10);
    // The timer is not started here; answerWaiting runs it only while writes wait.
    connect(mRetry, &QTimer::timeout, this, &ScriptingBus::answerWaiting);
}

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
    // The object is registered before the name, so a client that sees the name appear already
    // finds the object. If the name cannot be had, the object is withdrawn again.
    if (!mConnection.registerObject(objectPath(), this, QDBusConnection::ExportScriptableSlots)) {
        logOnce(QStringLiteral("the object path is taken"));
        return false;
    }
    // The running program may hold the name already (it does for its whole life): then
    // switching scripting off later leaves the name with it.
    QDBusConnectionInterface *bus = mConnection.interface();
    // This must be asked before registerService, after which the name would be ours in either
    // case.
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
    // Only a name that start itself acquired is released.
    if (mOwnsName)
        mConnection.unregisterService(serviceName());
    mConnection.unregisterObject(objectPath());
    mRunning = false;
}

void ScriptingBus::logOnce(const QString &reason)
{
    // Only the first reason is logged in this object's life, so repeated failed starts do not fill
    // the log.
    if (mLogged)
        return;
    mLogged = true;
    qInfo().noquote() << "D-Bus scripting is off:" << reason;
}

// Every reply is sent by hand, so that one that must wait for room is sent the same way later.
QDBusVariant ScriptingBus::HandleEvent(const QString &eventClass, const QString &code,
                                       const QVariantList &arguments)
{
    // Tells QtDBus not to send the slot's return value, so the false returned on each path is only
    // a placeholder. message() is valid only during this call, hence the copy kept in the event.
    setDelayedReply(true);
    Event event{message(), eventClass, code, arguments, argumentBytes(arguments)};
    if (!mustWait(eventClass, code)) {
        mConnection.send(answer(event));
        return QDBusVariant(QVariant(false));
    }
    // A write larger than the whole limit is still accepted when nothing else waits; otherwise it
    // could never get through.
    if (mWaitingBytes + event.bytes > ScriptEngine::sendBacklogLimit && !mWaiting.isEmpty()) {
        mConnection.send(event.call.createErrorReply(
            busyError(), QStringLiteral("The send queues are full: nothing of this write was "
                                        "taken. Try again when they have room.")));
        return QDBusVariant(QVariant(false));
    }
    mWaitingBytes += event.bytes;
    mWaiting.append(event);
    // Sends the write at once if room has appeared meanwhile, and otherwise makes sure the timer
    // runs.
    answerWaiting();
    return QDBusVariant(QVariant(false));
}

// A write waits while the send queues are full, and behind the writes already waiting.
bool ScriptingBus::mustWait(const QString &eventClass, const QString &code) const
{
    const ScriptEventCodes::Row *row = ScriptEventCodes::find(code);
    if (!row || eventClass.compare(QLatin1String("RBMS"), Qt::CaseInsensitive) != 0 ||
        !ScriptOperations::queuesData(QLatin1String(row->operation)))
        return false;
    // Checking the waiting list first keeps a new write from overtaking older ones when room has
    // just appeared.
    return !mWaiting.isEmpty() || ScriptEngine::SendQueuesFull();
}

void ScriptingBus::answerWaiting()
{
    // The queues are checked again before each write, since the one just answered may have filled
    // them. The event leaves the list before answer runs, so a nested call cannot answer it twice.
    while (!mWaiting.isEmpty() && !ScriptEngine::SendQueuesFull()) {
        const Event event = mWaiting.takeFirst();
        mWaitingBytes -= event.bytes;
        mConnection.send(answer(event));
    }
    if (mWaiting.isEmpty())
        mRetry->stop();
    else if (!mRetry->isActive())
        mRetry->start();
}

QDBusMessage ScriptingBus::answer(const Event &event) const
{
    ScriptEvent scripted;
    scripted.items = event.arguments;
    bool handled = false;
    try {
        // The handler leaves its result in scripted.reply. Only an unreadable item is caught here
        // and reported as invalid arguments.
        handled =
            AppState::instance()->Event_HandleAppleEvent(&scripted, event.eventClass, event.code);
    } catch (const ScriptEventError &error) {
        return event.call.createErrorReply(QDBusError::InvalidArgs,
                                           QString::fromStdString(error.what()));
    }
    if (!handled) {
        return event.call.createErrorReply(
            unhandledError(),
            QStringLiteral("The event %1 %2 was not handled.").arg(event.eventClass, event.code));
    }
    // The slot is declared to return a D-Bus variant, so the value needs this wrapper to match the
    // announced signature.
    return event.call.createReply(QVariant::fromValue(QDBusVariant(replyValue(scripted.reply))));
}
