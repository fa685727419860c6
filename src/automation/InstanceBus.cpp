#include "automation/InstanceBus.h"

#include <QDBusMessage>
#include <QDebug>

InstanceBus::InstanceBus(const QDBusConnection &connection, QObject *parent)
    : QObject(parent)
    , mConnection(connection)
{}

InstanceBus::~InstanceBus()
{
    if (!mFirst)
        return;
    mConnection.unregisterService(serviceName());
    mConnection.unregisterObject(objectPath());
}

InstanceBus::Start InstanceBus::start(const QStringList &documents, int answerMs)
{
    if (!mConnection.isConnected())
        return alone(QStringLiteral("there is no session bus"));
    // The object comes before the name: a call that finds the name finds the object too.
    if (!mConnection.registerObject(objectPath(), this, QDBusConnection::ExportScriptableSlots))
        return alone(QStringLiteral("the object path is taken"));
    if (mConnection.registerService(serviceName())) {
        mFirst = true;
        return Start::First;
    }
    mConnection.unregisterObject(objectPath());
    return handOver(documents, answerMs);
}

InstanceBus::Start InstanceBus::handOver(const QStringList &documents, int answerMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName(), objectPath(), interfaceName(),
                                                       QStringLiteral("Open"));
    call << documents;
    const QDBusMessage reply = mConnection.call(call, QDBus::Block, answerMs);
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool())
        return Start::HandedOver;
    return alone(
        QStringLiteral("the running Brenvale did not take the documents within %1 ms (%2)")
            .arg(answerMs)
            .arg(reply.errorName().isEmpty() ? QStringLiteral("refused") : reply.errorName()));
}

InstanceBus::Start InstanceBus::alone(const QString &reason)
{
    qInfo().noquote() << "Brenvale runs on its own:" << reason;
    return Start::Alone;
}

void InstanceBus::setReceiver(const std::function<bool(const QStringList &)> &receiver)
{
    mReceiver = receiver;
}

bool InstanceBus::Open(const QStringList &documents)
{
    return mReceiver && mReceiver(documents);
}
