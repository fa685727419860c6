#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// One of the lrzsz tools as the other end of a line: on a pty's master side, or over TCP on a
// socket connected to 127.0.0.1. It runs in its own process group and is ended on destruction.
class LrzszProcess
{
public:
    LrzszProcess() = default;
    ~LrzszProcess();
    LrzszProcess(const LrzszProcess &) = delete;
    LrzszProcess &operator=(const LrzszProcess &) = delete;

    bool startOnFd(const QString &program, const QStringList &arguments, const QString &workDir,
                   int fd);
    bool startOverTcp(const QString &program, const QStringList &arguments, const QString &workDir,
                      quint16 port);

    bool running() const { return m_process.state() != QProcess::NotRunning; }
    int exitCode() const { return m_process.exitCode(); }
    bool exitedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
    QByteArray errors() { return m_process.readAllStandardError(); }
    // SIGINT to the tool, as a user's Ctrl+C.
    void interrupt();
    // SIGKILL to the tool, which leaves without a word; returns once it has gone.
    void kill();

private:
    QProcess m_process;
};
