/*
 * Makes one blocking D-Bus method call and unpacks the first value of its reply.
 */
#include "ScriptingCall.h"

#include <QDBusMessage>
#include <QDBusVariant>

QVariant scriptingCall(const QDBusConnection &bus, const QString &code, const QVariantList &items,
                       bool *answered)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.brenvale.Brenvale"), QStringLiteral("/org/brenvale/Brenvale"),
        QStringLiteral("org.brenvale.Brenvale.Scripting"), QStringLiteral("HandleEvent"));
    // The whole list travels as the third argument, not spread into several.
    call << QStringLiteral("RBMS") << code << QVariant(items);
    const QDBusMessage reply = bus.call(call);
    const bool ok = reply.type() == QDBusMessage::ReplyMessage;
    if (answered)
        *answered = ok;
    // A reply without arguments still counts as answered, though the value returned is invalid.
    if (!ok || reply.arguments().isEmpty())
        return QVariant();
    const QVariant value = reply.arguments().constFirst();
    // A D-Bus variant arrives wrapped in QDBusVariant; one layer is taken off.
    return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
}
