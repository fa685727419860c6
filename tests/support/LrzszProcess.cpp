#include "LrzszProcess.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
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
    m_process.setChildProcessModifier([fd] {
        ::setpgid(0, 0);
        // interrupt() works whatever the test's own runner ignores (a background job's SIGINT).
        ::signal(SIGINT, SIG_DFL);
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
    // The tool itself holds the connected socket, so its exit code is the one we read (a relay
    // in between reports its own status, which may or may not follow the tool's).
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool started =
        ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
        startOnFd(program, arguments, workDir, fd);
    // Only the tool keeps the line open: its exit closes it.
    ::close(fd);
    return started;
}

// An ended tool's id reads 0, and a signal to 0 (or -0) goes to the test's whole process group.
void LrzszProcess::interrupt()
{
    if (m_process.processId() > 0)
        ::kill(pid_t(m_process.processId()), SIGINT);
}

void LrzszProcess::kill()
{
    if (m_process.processId() > 0)
        ::kill(-pid_t(m_process.processId()), SIGKILL);
    m_process.waitForFinished(5000);
}
