#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A private D-Bus session daemon for one test, with python3-dbusmock services on it. Nothing
// reaches the user's own session bus.
class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();

    bool isUp() const { return m_connection.isConnected(); }
    QString address() const { return m_address; }
    QDBusConnection connection() const { return m_connection; }

    // Starts a dbusmock template (e.g. "notification_daemon") and waits for its bus name.
    bool startTemplate(const QString &templateName, const QString &busName);
    // Starts a bare dbusmock object; methods are added through its org.freedesktop.DBus.Mock.
    bool startObject(const QString &busName, const QString &path, const QString &interface);
    // The method calls the mocks received, as dbusmock logs them ("<time> <Method> <args>"; a
    // text argument may span lines).
    QString callLog() const;
    int callCount(const QString &method) const;

    // One scripting event to the program on this bus, through gdbus as another program sends
    // it; the reply as gdbus prints it, or the error text.
    QString scriptingEvent(const QString &code, const QString &items) const;

private:
    bool startMock(const QStringList &arguments, const QString &busName);

    QTemporaryDir m_dir;
    QProcess m_daemon;
    std::vector<std::unique_ptr<QProcess>> m_mocks;
    QString m_address;
    QString m_connectionName;
    QDBusConnection m_connection;
};
