/*
 * Runs the program on a private bus and drives it through scripting calls. The constructor writes
 * the preferences and one settings file per line into a temporary home; start launches the program
 * with both files and waits in windowsUp until both windows are there and connected. restore mends
 * what a case left behind and ends in the same wait. Both can change the window ids and the pid,
 * so callers must fetch these again afterwards.
 */
#include "SoakProgram.h"

#include "FileBytes.h"
#include "ProcessMemory.h"
#include "ScriptingCall.h"
#include "StatusWatch.h"
#include "XvfbDisplay.h"

#include <QDir>
#include <QThread>

#include <chrono>

namespace Soak {

namespace {

// A start under load takes seconds (fonts, the X connection, the bus).
constexpr int ProgramStartMs = 30000;
// How often the soak asks while it waits for the program's windows.
constexpr int AskEveryMs = 50;

} // namespace

SoakProgram::SoakProgram(const XvfbDisplay &display, qint64 fileSizeLimit, bool verbose)
    : m_display(display)
    , m_limit(fileSizeLimit)
    , m_verbose(verbose)
{
    const QString folder = m_home.filePath(QStringLiteral("config/Brenvale"));
    QDir().mkpath(folder);
    // Preferences set already (no first-start question), scripting on; the pty listed as a user
    // lists one.
    FileBytes::write(folder + QStringLiteral("/Brenvale_Prefs.plist"),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                     "<dict>\n\t<key>Pref_AppleScriptEnable</key>\n\t<string>True</string>\n"
                     "</dict>\n</plist>\n");
    FileBytes::write(folder + QStringLiteral("/ports.ini"), m_pty.a().toUtf8() + '\n');
    FileBytes::write(settingsOf(false), "Port = " + m_pty.a().toUtf8() +
                                            "\nBaudRate = " + QByteArray::number(LineBaud) +
                                            "\nAutoConnect = true\n");
    FileBytes::write(settingsOf(true), "Port = TCP:127.0.0.1:" + QByteArray::number(m_tcp.port()) +
                                           "\nAutoConnect = true\n");
}

// Members go in reverse order of declaration: the run is destroyed before the lines, the bus and
// the home folder it uses.
SoakProgram::~SoakProgram() = default;

QString SoakProgram::settingsOf(bool tcp) const
{
    return m_home.filePath(title(tcp));
}

QVariant SoakProgram::call(const QString &code, const QVariantList &items, bool *answered)
{
    return scriptingCall(m_bus.connection(), code, items, answered);
}

bool SoakProgram::start()
{
    // The old run is destroyed first; the assignment alone would build the new one while the old
    // still existed.
    m_run.reset();
    m_run = std::make_unique<ProgramRun>(m_home.filePath(QStringLiteral("config")));
    m_run->useDisplay(m_display.name());
    m_run->setEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    // The program's developer trace holds each transfer's log.
    if (m_verbose)
        m_run->setEnvironment(QStringLiteral("BRENVALE_DEBUG"), QStringLiteral("1"));
    if (m_limit >= 0)
        m_run->setFileSizeLimit(m_limit);
    m_run->logTo(m_home.filePath(QStringLiteral("program.log")));
    if (!m_bus.isUp() || !m_run->start({settingsOf(false), settingsOf(true)}))
        return false;
    m_pid = pid_t(m_run->processId());
    if (!windowsUp())
        return false;
    // Taken with both windows connected, so that their own cost does not count as growth in the
    // memory check.
    m_startKb = ProcessMemory::statusKb(m_pid, "VmRSS");
    return true;
}

bool SoakProgram::restore()
{
    bool alive = false;
    // The count itself is not used: an answer of any kind shows that the program still runs.
    call(QStringLiteral("wcnt"), {}, &alive);
    if (!alive)
        return start();
    for (const bool tcp : {false, true}) {
        const qint64 id = call(QStringLiteral("idnm"), {title(tcp)}).toLongLong();
        // A negative id means that no window has this title. A window loaded here gets no conn
        // call: its settings file says AutoConnect, and windowsUp waits for that.
        if (id < 0)
            call(QStringLiteral("load"), {settingsOf(tcp)});
        else if (!call(QStringLiteral("isco"), {id}).toBool())
            call(QStringLiteral("conn"), {id});
    }
    return windowsUp();
}

// Asks for both ids on each pass, as a reopened window may have a new one. They are stored even
// when the wait fails, so after false they may be negative.
bool SoakProgram::windowsUp()
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ProgramStartMs);
    while (Clock::now() < deadline) {
        m_ptyWindow = call(QStringLiteral("idnm"), {title(false)}).toLongLong();
        m_tcpWindow = call(QStringLiteral("idnm"), {title(true)}).toLongLong();
        if (m_ptyWindow >= 0 && m_tcpWindow >= 0 &&
            call(QStringLiteral("isco"), {m_ptyWindow}).toBool() &&
            call(QStringLiteral("isco"), {m_tcpWindow}).toBool())
            return true;
        QThread::msleep(AskEveryMs);
    }
    return false;
}

QString SoakProgram::log() const
{
    QString text =
        QString::fromUtf8(FileBytes::read(m_home.filePath(QStringLiteral("program.log"))));
    if (m_verbose)
        text += QStringLiteral("\n--- transfer logs ---\n") +
                QString::fromUtf8(
                    FileBytes::read(m_home.filePath(QStringLiteral("config/Brenvale/debug.txt"))));
    return text;
}

} // namespace Soak
