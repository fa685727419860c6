#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariant>
#include <QVariantList>

// One scripting event of class RBMS to the program's service on a bus, as another program sends
// it: the reply's value, or an invalid value with answered false (no reply: the program has gone,
// or the event was refused). Safe from any thread.
QVariant scriptingCall(const QDBusConnection &bus, const QString &code, const QVariantList &items,
                       bool *answered = nullptr);
