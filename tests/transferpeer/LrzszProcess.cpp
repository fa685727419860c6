/*
 * Starts an lrzsz tool on a descriptor, or behind socat for a TCP connection, and ends it again.
 * Either way the child leads a process group of its own, which lets the destructor kill the tool
 * together with any helper around it, while an interrupt goes to the tool's process alone.
 */
#include "LrzszProcess.h"

#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

LrzszProcess::~LrzszProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(-pid_t(m_process.processId()), SIGKILL);
    m_process.waitForFinished(5000);
}

bool LrzszProcess::startOnFd(const QString &program, const QStringList &arguments,
                             const QString &workDir, int fd)
{
    m_process.setWorkingDirectory(workDir);
    // Runs in the child before the program starts, so the tool finds the line as its standard
    // input and output.
    m_process.setChildProcessModifier([fd] {
        ::setpgid(0, 0);
        ::dup2(fd, 0);
        ::dup2(fd, 1);
        // The tools expect blocking reads.
        ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) & ~O_NONBLOCK);
    });
    m_process.start(program, arguments);
    return m_process.waitForStarted(5000);
}

bool LrzszProcess::startOverTcp(const QString &program, const QStringList &arguments,
                                const QString &workDir, quint16 port)
{
    m_overTcp = true;
    QStringList command{program};
    // The command passes through a shell, so each argument is put in single quotes and a quote
    // inside is closed, escaped and reopened: it's becomes 'it'\''s'.
    for (const QString &argument : arguments)
        command << "'" + QString(argument).replace("'", "'\\''") + "'";
    m_process.setWorkingDirectory(workDir);
    m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
    m_process.start("socat",
                    {QStringLiteral("TCP:127.0.0.1:%1").arg(port), "SYSTEM:" + command.join(' ')});
    return m_process.waitForStarted(5000);
}

qint64 LrzszProcess::toolPid() const
{
    const qint64 pid = m_process.processId();
    if (!m_overTcp)
        return pid;
    // socat runs the tool through a shell or directly; take the deepest descendant.
    qint64 current = pid;
    // Follows the first child at most three levels down and stops at the process that has none.
    for (int depth = 0; depth < 3; ++depth) {
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(current));
        if (!children.open(QIODevice::ReadOnly))
            break;
        const QByteArray first = children.readAll().trimmed().split(' ').value(0);
        if (first.isEmpty())
            break;
        current = first.toLongLong();
    }
    return current;
}

void LrzszProcess::interrupt()
{
    ::kill(pid_t(toolPid()), SIGINT);
}
