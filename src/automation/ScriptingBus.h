#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QVariantList>

class QTimer;

// Scripting events over the session bus: other programs call HandleEvent with the event class
// ("RBMS"), the four-character code and the arguments; the application's handler runs the
// operation and the reply carries its result (an integer, a Boolean, a text, or bytes as "ay";
// an empty "av" for operations without one). An event left unhandled answers the error
// org.brenvale.Brenvale.Error.Unhandled. A write while the windows' send queues are full is
// answered when there is room (the caller waits); writes waiting so beyond the same bound are
// refused with org.brenvale.Brenvale.Error.Busy, and nothing of them is sent.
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
    static QString busyError() { return QStringLiteral("org.brenvale.Brenvale.Error.Busy"); }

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
    struct Event
    {
        QDBusMessage call;
        QString eventClass;
        QString code;
        QVariantList arguments;
        qint64 bytes = 0;
    };

    bool mustWait(const QString &eventClass, const QString &code) const;
    void answerWaiting();
    QDBusMessage answer(const Event &event) const;
    void logOnce(const QString &reason);

    QDBusConnection mConnection;
    QList<Event> mWaiting;
    qint64 mWaitingBytes = 0;
    QTimer *mRetry = nullptr;
    bool mRunning = false;
    bool mOwnsName = false;
    bool mLogged = false;
};
