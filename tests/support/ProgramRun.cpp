#include "ProgramRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

ProgramRun::ProgramRun(const QString &configHome)
{
    m_dialogs.open();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", configHome);
    environment.insert("BRENVALE_TEST_DIALOGS", m_dialogs.fileName());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // No desktop bus, and none started for an X display either (D-Bus's autolaunch).
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/brenvale-test-bus");
    environment.insert("BRENVALE_TEST_SERIAL_DEVICES", "");
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

ProgramRun::~ProgramRun()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ProgramRun::holdsOpen(const QString &path) const
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(m_process.processId()));
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == path)
            return true;
    }
    return false;
}

QString ProgramRun::programPath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../brenvale");
}

void ProgramRun::setEnvironment(const QString &name, const QString &value)
{
    QProcessEnvironment environment = m_process.processEnvironment();
    environment.insert(name, value);
    m_process.setProcessEnvironment(environment);
}

void ProgramRun::useDisplay(const QString &display)
{
    setEnvironment("QT_QPA_PLATFORM", "xcb");
    setEnvironment("DISPLAY", display);
}

void ProgramRun::showDialogs()
{
    QProcessEnvironment environment = m_process.processEnvironment();
    environment.remove("BRENVALE_TEST_DIALOGS");
    m_process.setProcessEnvironment(environment);
}

void ProgramRun::collectErrors()
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
}

void ProgramRun::logTo(const QString &file)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(file, QIODevice::Append);
}

QByteArray ProgramRun::errors()
{
    m_errors += m_process.readAllStandardError();
    return m_errors;
}

bool ProgramRun::start(const QStringList &arguments)
{
    prepareChild();
    m_process.start(programPath(), arguments);
    return m_process.waitForStarted(10000);
}

bool ProgramRun::startWithBytes(const QList<QByteArray> &arguments)
{
    // python3 turns the hex back into bytes and becomes the program: the same process.
    QStringList wrapper{QStringLiteral("-c"),
                        QStringLiteral("import os, sys; os.execv(sys.argv[1], [sys.argv[1]] + "
                                       "[bytes.fromhex(a) for a in sys.argv[2:]])"),
                        programPath()};
    for (const QByteArray &argument : arguments)
        wrapper.append(QString::fromLatin1(argument.toHex()));
    prepareChild();
    m_process.start(QStringLiteral("python3"), wrapper);
    return m_process.waitForStarted(10000);
}

void ProgramRun::setFileSizeLimit(qint64 bytes)
{
    m_fileSizeLimit = bytes;
}

void ProgramRun::ignoreAtStart(int signal)
{
    m_ignoredAtStart.append(signal);
}

void ProgramRun::prepareChild()
{
    // Runs in the child between fork and exec: only async-signal-safe calls. A group of its own:
    // what is signalled to the test's group (a shell's job control, a SIGCONT) never reaches a
    // program that a test holds stopped.
    m_process.setChildProcessModifier([bytes = m_fileSizeLimit, ignored = m_ignoredAtStart] {
        ::setpgid(0, 0);
        for (const int signal : {SIGTERM, SIGHUP, SIGINT})
            ::signal(signal, ignored.contains(signal) ? SIG_IGN : SIG_DFL);
        if (bytes >= 0) {
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = rlim_t(bytes);
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
}

int ProgramRun::exitCode() const
{
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

bool ProgramRun::quit()
{
    sendSignal(SIGTERM);
    return waitForExit();
}

bool ProgramRun::waitForExit(int timeoutMs)
{
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs))
        return false;
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

bool ProgramRun::waitForEnd(int timeoutMs)
{
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
}

void ProgramRun::sendSignal(int signal)
{
    // An ended program's id reads 0, and a signal to 0 goes to the test's whole process group:
    // a SIGCONT there once woke the programs that other tests held stopped.
    if (m_process.processId() > 0)
        ::kill(pid_t(m_process.processId()), signal);
}

bool ProgramRun::processStopped(qint64 processId)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (processId <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state ...": the name may hold blanks and parentheses, the state follows the last.
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "T";
}

QString ProgramRun::dialogs() const
{
    QFile file(m_dialogs.fileName());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
