/*
 * Runs a dbus-daemon of its own, connects to the address it prints, and starts dbusmock processes
 * that find the bus through their environment. The constructor reports no failure itself: isUp()
 * tells whether it got as far as a connection, and starting a mock returns false without one. Each
 * mock logs to a numbered file in the temporary folder, and callLog() and callCount() read those
 * files back. The waits for bus names and for gdbus turn the event loop, so other code of the test
 * can run meanwhile.
 */
#include "PrivateSessionBus.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <QUuid>

// The UUID keeps instances apart, as Qt looks connections up by name within a process; the
// connection made here from the bare name stays unconnected until connectToBus() replaces it.
PrivateSessionBus::PrivateSessionBus()
    : m_connectionName(QStringLiteral("brenvale-test-") + QUuid::createUuid().toString())
    , m_connection(m_connectionName)
{
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000))
        return;
    QDeadlineTimer deadline(5000);
    while (!m_daemon.canReadLine() && !deadline.hasExpired())
        m_daemon.waitForReadyRead(100);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty())
        return;
    m_connection = QDBusConnection::connectToBus(m_address, m_connectionName);
}

PrivateSessionBus::~PrivateSessionBus()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
    // The mocks end before the daemon they are connected to.
    for (auto &mock : m_mocks) {
        mock->terminate();
        mock->waitForFinished(3000);
    }
    m_daemon.terminate();
    m_daemon.waitForFinished(3000);
}

bool PrivateSessionBus::startTemplate(const QString &templateName, const QString &busName)
{
    return startMock({QStringLiteral("--template"), templateName}, busName);
}

bool PrivateSessionBus::startObject(const QString &busName, const QString &path,
                                    const QString &interface)
{
    return startMock({busName, path, interface}, busName);
}

bool PrivateSessionBus::startMock(const QStringList &arguments, const QString &busName)
{
    if (!isUp())
        return false;
    auto mock = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    mock->setProcessEnvironment(env);
    mock->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Numbered by the mocks kept so far, mock0.log first; callLog() rebuilds the names from the
    // same index.
    const QString log = m_dir.filePath(QStringLiteral("mock%1.log").arg(m_mocks.size()));
    // The system interpreter, where Debian installs python3-dbusmock.
    mock->start(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("-l"), log} +
            arguments);
    if (!mock->waitForStarted(5000))
        return false;
    // Kept before the wait, so the destructor also ends a mock whose name never appears.
    m_mocks.push_back(std::move(mock));
    return QTest::qWaitFor(
        [&] { return m_connection.interface()->isServiceRegistered(busName).value(); }, 10000);
}

QString PrivateSessionBus::callLog() const
{
    QString log;
    for (size_t i = 0; i < m_mocks.size(); ++i) {
        QFile file(m_dir.filePath(QStringLiteral("mock%1.log").arg(i)));
        if (file.open(QIODevice::ReadOnly))
            log += QString::fromUtf8(file.readAll());
    }
    return log;
}

int PrivateSessionBus::callCount(const QString &method) const
{
    // The blanks on both sides keep Notify from matching NotifyAll.
    return int(callLog().count(QLatin1Char(' ') + method + QLatin1Char(' ')));
}

QString PrivateSessionBus::scriptingEvent(const QString &code, const QString &items) const
{
    QProcess gdbus;
    // Merged, so that gdbus's error text comes back in place of a reply.
    gdbus.setProcessChannelMode(QProcess::MergedChannels);
    gdbus.start(QStringLiteral("gdbus"),
                {"call", "--address", m_address, "--dest", "org.brenvale.Brenvale", "--object-path",
                 "/org/brenvale/Brenvale", "--method",
                 "org.brenvale.Brenvale.Scripting.HandleEvent", "RBMS", code, items});
    if (!gdbus.waitForStarted(5000))
        return QStringLiteral("gdbus did not start");
    // The program answers from its event loop; ours keeps turning for the test's own peers.
    if (!QTest::qWaitFor([&] { return gdbus.state() == QProcess::NotRunning; }, 20000))
        return QStringLiteral("gdbus did not end");
    return QString::fromUtf8(gdbus.readAll()).trimmed();
}
