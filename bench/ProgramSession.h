#pragma once

// The real program as a user runs it, driven only from outside: build/brenvale on an X server
// of its own (Xvfb, drawn through xcb as on a desktop), with a configuration folder of its own,
// its end-of-transfer boxes answered into a log, and a private session bus over which its
// scripting service takes the transfer requests. None of the program's code is linked in: the
// bench works against whatever the program does inside.
#include "ProcessFigures.h"
#include "ScriptingCall.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <unistd.h>

#include <memory>

namespace ProgramBench {

// The first line a daemon writes on the descriptor it is given as its descriptor 3.
inline QString firstLineOf(const QString &program, const QStringList &arguments,
                           std::unique_ptr<Spawned> &daemon)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return QString();
    // The write end must not be descriptor 3 itself: handing it over as 3 would then keep it
    // close-on-exec.
    if (pipeFds[1] == 3) {
        pipeFds[1] = ::fcntl(3, F_DUPFD_CLOEXEC, 4);
        ::close(3);
    }
    SpawnSetup setup;
    setup.passFd = pipeFds[1];
    daemon = std::make_unique<Spawned>(program, arguments, setup);
    ::close(pipeFds[1]);
    QByteArray line;
    char c = 0;
    while (daemon->started() && ::read(pipeFds[0], &c, 1) == 1 && c != '\n')
        line.append(c);
    ::close(pipeFds[0]);
    return QString::fromUtf8(line).trimmed();
}

// An X server of the bench's own; -displayfd has it pick a free display. Without -noreset it
// would reset when its last client leaves.
class XServer
{
public:
    XServer()
    {
        const QString number = firstLineOf(
            QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("3"), QStringLiteral("-screen"),
             QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
             QStringLiteral("tcp"), QStringLiteral("-noreset")},
            m_server);
        if (!number.isEmpty())
            m_display = QStringLiteral(":") + number;
    }
    bool isUp() const { return !m_display.isEmpty(); }
    QString display() const { return m_display; }

private:
    std::unique_ptr<Spawned> m_server;
    QString m_display;
};

// A private session bus: the program takes its names there, and nothing reaches the user's.
class SessionBus
{
public:
    SessionBus()
        : m_name(QStringLiteral("brenvale-bench-") + QUuid::createUuid().toString())
        , m_connection(m_name)
    {
        m_address = firstLineOf(QStringLiteral("dbus-daemon"),
                                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                 QStringLiteral("--print-address=3")},
                                m_daemon);
        if (!m_address.isEmpty())
            m_connection = QDBusConnection::connectToBus(m_address, m_name);
    }
    ~SessionBus() { QDBusConnection::disconnectFromBus(m_name); }
    bool isUp() const { return m_connection.isConnected(); }
    QString address() const { return m_address; }
    QDBusConnection connection() const { return m_connection; }

private:
    std::unique_ptr<Spawned> m_daemon;
    QString m_name;
    QString m_address;
    QDBusConnection m_connection;
};

// The transfer modes of the scripting events' SendFiles and ReceiveFiles.
enum Protocol { XModem1K = 3, YModem = 4 };

// The program's status of a transfer while it runs: starting, transferring. A positive status
// is a success; anything else is an end without one.
constexpr qint64 StatusStarting = -3;
constexpr qint64 StatusTransferring = -2;

inline bool transferRuns(qint64 status)
{
    return status == StatusStarting || status == StatusTransferring;
}

// How long the program gets to show its window with the port open: a start under load takes
// seconds (fonts, the X connection, the bus).
constexpr int ProgramStartMs = 30000;
// How often the bench asks while it waits for something that only the program can tell.
constexpr int AskEveryMs = 100;

// One running program with one terminal window, opened on a settings file whose port is the
// given device path (listed in ports.ini as a user lists a pseudo-terminal) at 115,200 baud,
// connecting by itself.
class Program
{
public:
    Program(const XServer &x, const SessionBus &bus, const QString &port)
        : m_bus(bus.connection())
    {
        const QString config = m_home.filePath(QStringLiteral("config"));
        QDir().mkpath(config + QStringLiteral("/Brenvale"));
        // Preferences already set (the defaults): no first-start question.
        write(config + QStringLiteral("/Brenvale/Brenvale_Prefs.plist"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
              "\t<key>Pref_AppleScriptEnable</key>\n\t<string>True</string>\n</dict>\n</plist>\n");
        write(config + QStringLiteral("/Brenvale/ports.ini"), port.toUtf8() + '\n');
        const QString settings = m_home.filePath(QStringLiteral("Bench.BrenvaleSettings"));
        write(settings, "Port = " + port.toUtf8() + "\nBaudRate = 115200\nAutoConnect = true\n");
        m_log = m_home.filePath(QStringLiteral("program.log"));
        m_dialogs = m_home.filePath(QStringLiteral("dialogs.log"));
        SpawnSetup setup;
        setup.out = setup.err = m_log;
        setup.environment = {QStringLiteral("XDG_CONFIG_HOME=") + config,
                             QStringLiteral("BRENVALE_TEST_DIALOGS=") + m_dialogs,
                             QStringLiteral("QT_QPA_PLATFORM=xcb"),
                             QStringLiteral("DISPLAY=") + x.display(),
                             QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + bus.address(),
                             QStringLiteral("BRENVALE_TEST_FILES"),
                             QStringLiteral("BRENVALE_TEST_SERIAL_DEVICES")};
        m_process = std::make_unique<Spawned>(path(), QStringList{settings}, setup);
    }
    ~Program()
    {
        // SIGTERM quits as through Quit: preferences written, the window closed.
        m_process->terminate(ProgramStartMs);
    }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // The program beside the bench's folder, as the build lays them out.
    static QString path()
    {
        return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                               QStringLiteral("/../brenvale"));
    }

    // Waits until the program answers on the bus with its window's port open.
    bool ready()
    {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ProgramStartMs);
        while (m_process->running() && Clock::now() < deadline) {
            bool ok = false;
            if (event(QStringLiteral("wcnt"), {}, &ok).toLongLong() >= 1) {
                m_id = event(QStringLiteral("wnid"), {0}).toLongLong();
                if (event(QStringLiteral("isco"), {m_id}).toBool())
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(AskEveryMs));
        }
        return false;
    }
    bool running() { return m_process->running() && !m_process->waitForExit(0); }
    pid_t pid() const { return m_process->pid(); }
    double cpuSeconds() const { return processCpuSeconds(m_process->pid()); }
    double liveThreadsSeconds() const { return liveThreadsRunSeconds(m_process->pid()); }
    int threadCount() const
    {
        return int(QDir(QStringLiteral("/proc/%1/task").arg(m_process->pid()))
                       .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                       .size());
    }

    bool sendFile(const QString &file, Protocol protocol)
    {
        return event(QStringLiteral("fltx"), {m_id, file, int(protocol)}).toBool();
    }
    // A folder for YMODEM, the file itself for XMODEM.
    bool receiveFiles(const QString &target, Protocol protocol)
    {
        return event(QStringLiteral("flrx"), {m_id, target, int(protocol)}).toBool();
    }
    qint64 transferStatus() { return event(QStringLiteral("flst"), {m_id}).toLongLong(); }
    // Waits up to ms for the window's transfer to end; true once it has.
    bool waitForTransferEnd(qint64 ms)
    {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (transferRuns(transferStatus())) {
            if (Clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(AskEveryMs));
        }
        return true;
    }
    // Disconnect and Connect, as a user ends a transfer that does not end: the program tells
    // the peer and lets go of the line.
    bool reconnect()
    {
        event(QStringLiteral("disc"), {m_id});
        return event(QStringLiteral("conn"), {m_id}).toBool();
    }

    // The end of the program's log and its dialogs, for a run that went wrong.
    QString logTail() const { return tail(m_log); }
    QString dialogsTail() const { return tail(m_dialogs); }

private:
    QVariant event(const QString &code, const QVariantList &items, bool *ok = nullptr)
    {
        return scriptingCall(m_bus, code, items, ok);
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
    static QString tail(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll().right(2000));
    }

    QTemporaryDir m_home;
    QDBusConnection m_bus;
    QString m_log;
    QString m_dialogs;
    std::unique_ptr<Spawned> m_process;
    qint64 m_id = 0;
};

// Whether a visible window's title matches the pattern, asked by xdotool as any X client asks
// the server: the program itself does nothing for it. Started beside a transfer and looked at
// later, so that the bench's waits stay exact.
class WindowLook
{
public:
    WindowLook(const XServer &x, const QString &titlePattern)
        : m_out(m_dir.filePath(QStringLiteral("found")))
    {
        SpawnSetup setup;
        setup.out = m_out;
        setup.environment = {QStringLiteral("DISPLAY=") + x.display()};
        m_tool = std::make_unique<Spawned>(QStringLiteral("xdotool"),
                                           QStringList{QStringLiteral("search"),
                                                       QStringLiteral("--onlyvisible"),
                                                       QStringLiteral("--name"), titlePattern},
                                           setup);
    }
    bool done() { return m_tool->waitForExit(0); }
    bool found()
    {
        if (!m_tool->waitForExit(ReapMs))
            return false;
        QFile out(m_out);
        return out.open(QIODevice::ReadOnly) && !out.readAll().trimmed().isEmpty();
    }

private:
    QTemporaryDir m_dir;
    QString m_out;
    std::unique_ptr<Spawned> m_tool;
};

} // namespace ProgramBench
