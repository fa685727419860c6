#include "automation/InstanceBus.h"

#include "platform/LocalPath.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDebug>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

// How soon a start asks again when the running program could not take its documents yet.
constexpr int RetryMs = 100;

// The bus's own time-out for a call: none (libdbus's DBUS_TIMEOUT_INFINITE). This start sets its
// own, and a call it has stopped waiting for may still be answered.
constexpr int NoBusTimeout = INT_MAX;

// Runs the event loop (nothing of this start is on it yet) until the call is answered or the
// deadline passes; whether it was answered.
bool answeredBy(const QDBusPendingCall &call, const QDeadlineTimer &deadline)
{
    if (call.isFinished())
        return true;
    QDBusPendingCallWatcher watcher(call);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(int(qBound(qint64(0), deadline.remainingTime(), qint64(INT_MAX))));
    loop.exec();
    return call.isFinished();
}

bool tookThem(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

QByteArrayList bytesOf(const QStringList &documents)
{
    QByteArrayList paths;
    for (const QString &document : documents)
        paths.append(LocalPath::toBytes(document));
    return paths;
}

} // namespace

InstanceBus::InstanceBus(const QDBusConnection &connection, QObject *parent)
    : QObject(parent)
    , mConnection(connection)
{
    qDBusRegisterMetaType<QByteArrayList>();
}

InstanceBus::~InstanceBus()
{
    if (!mFirst)
        return;
    mConnection.unregisterService(serviceName());
    mConnection.unregisterObject(objectPath());
}

InstanceBus::Start InstanceBus::start(const QStringList &documents)
{
    if (!mConnection.isConnected())
        return alone(QStringLiteral("there is no session bus"));
    const QDeadlineTimer deadline(AnswerMs);
    while (true) {
        // The object comes before the name: a call that finds the name finds the object too.
        if (!mConnection.registerObject(objectPath(), this, QDBusConnection::ExportScriptableSlots))
            return alone(QStringLiteral("the object path is taken"));
        if (mConnection.registerService(serviceName())) {
            mFirst = true;
            return Start::First;
        }
        mConnection.unregisterObject(objectPath());
        QString error;
        const Answer answer = handOver(documents, deadline, error);
        if (answer == Answer::Taken)
            return Start::HandedOver;
        if (answer == Answer::None || deadline.hasExpired())
            return noAnswer(error);
        QThread::msleep(RetryMs);
    }
}

// A call without an answer may still reach the running program and be acted on there: it is
// sent again only once that program has gone, and this start opens nothing while the name is
// held. Its answer is still heard after the deadline.
InstanceBus::Answer InstanceBus::handOver(const QStringList &documents,
                                          const QDeadlineTimer &deadline, QString &error)
{
    const bool asText = std::all_of(documents.begin(), documents.end(), LocalPath::isUtf8);
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName(), objectPath(), interfaceName(),
                                                       asText ? QStringLiteral("Open")
                                                              : QStringLiteral("OpenPaths"));
    if (asText)
        call << documents;
    else
        call << QVariant::fromValue(bytesOf(documents));
    const QDBusPendingCall pending = mConnection.asyncCall(call, NoBusTimeout);
    if (!answeredBy(pending, deadline)) {
        waitForLateAnswer(pending);
        error = QDBusError::errorString(QDBusError::NoReply);
        return Answer::None;
    }
    const QDBusMessage reply = pending.reply();
    if (reply.type() == QDBusMessage::ReplyMessage) {
        error = QStringLiteral("it cannot take them now");
        return tookThem(reply) ? Answer::Taken : Answer::NotNow;
    }
    error = reply.errorName();
    // A holder that has gone took nothing: the name is free to take.
    return nameIsFree() ? Answer::NotNow : Answer::None;
}

bool InstanceBus::nameIsFree() const
{
    const QDBusReply<bool> held = mConnection.interface()->isServiceRegistered(serviceName());
    return held.isValid() && !held.value();
}

InstanceBus::Start InstanceBus::alone(const QString &reason)
{
    qInfo().noquote() << "Brenvale runs on its own:" << reason;
    return Start::Alone;
}

InstanceBus::Start InstanceBus::noAnswer(const QString &error)
{
    qWarning().noquote() << QStringLiteral("Brenvale opens nothing: the running Brenvale did not "
                                           "answer within %1 ms (%2)")
                                .arg(AnswerMs)
                                .arg(error);
    return Start::NoAnswer;
}

void InstanceBus::waitForLateAnswer(const QDBusPendingCall &call)
{
    auto *watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *answered) {
                answered->deleteLater();
                if (!tookThem(answered->reply()))
                    return;
                qInfo().noquote() << "The running Brenvale took them after all.";
                emit handedOverLate();
            });
}

void InstanceBus::setReceiver(const std::function<bool(const QStringList &)> &receiver)
{
    mReceiver = receiver;
}

bool InstanceBus::Open(const QStringList &documents)
{
    return mReceiver && mReceiver(documents);
}

bool InstanceBus::OpenPaths(const QByteArrayList &paths)
{
    QStringList documents;
    for (const QByteArray &path : paths)
        documents.append(LocalPath::fromBytes(path));
    return Open(documents);
}
