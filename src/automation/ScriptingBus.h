#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>
#include <QVariantList>

// Scripting events over the session bus: other programs call HandleEvent with the event class
// ("RBMS"), the four-character code and the arguments; the application's handler runs the
// operation and the reply carries its result (an integer, a Boolean, a text, or bytes as "ay";
// an empty "av" for operations without one). An event left unhandled answers the error
// org.brenvale.Brenvale.Error.Unhandled.
class ScriptingBus : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.brenvale.Brenvale.Scripting")

public:
    static QString serviceName() { return QStringLiteral("org.brenvale.Brenvale"); }
    static QString objectPath() { return QStringLiteral("/org/brenvale/Brenvale"); }
    static QString unhandledError()
    {
        return QStringLiteral("org.brenvale.Brenvale.Error.Unhandled");
    }

    explicit ScriptingBus(const QDBusConnection &connection, QObject *parent = nullptr);
    ~ScriptingBus() override;

    // Takes the bus name (unless this program holds it already) and offers the object; false,
    // said once in the log, when there is no session bus or another instance holds the name.
    bool start();
    void stop();
    bool isRunning() const { return mRunning; }

public slots:
    Q_SCRIPTABLE QDBusVariant HandleEvent(const QString &eventClass, const QString &code,
                                          const QVariantList &arguments);

private:
    void logOnce(const QString &reason);

    QDBusConnection mConnection;
    bool mRunning = false;
    bool mOwnsName = false;
    bool mLogged = false;
};
