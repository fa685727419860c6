#include "automation/InstanceBus.h"

#include "platform/LocalPath.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDebug>
#include <QThread>

#include <algorithm>
#include <climits>

namespace {

// How soon a start asks again when the running program could not take its documents yet.
constexpr int RetryMs = 100;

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
// held.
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
    const int left = int(qBound(qint64(1), deadline.remainingTime(), qint64(INT_MAX)));
    const QDBusMessage reply = mConnection.call(call, QDBus::Block, left);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        error = QStringLiteral("it cannot take them now");
        return reply.arguments().value(0).toBool() ? Answer::Taken : Answer::NotNow;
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
