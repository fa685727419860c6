#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

// The real program, built next to the tests, run headless on its own configuration folder: dialogs
// go to a log, no desktop bus, no serial devices. Ends it on destruction (SIGTERM, then kill).
class ProgramRun
{
public:
    explicit ProgramRun(const QString &configHome);
    ~ProgramRun();
    ProgramRun(const ProgramRun &) = delete;
    ProgramRun &operator=(const ProgramRun &) = delete;

    static QString programPath();

    // Sets one variable of the program's environment; before start().
    void setEnvironmentValue(const QString &name, const QString &value);

    bool start(const QStringList &arguments);
    bool running() const { return m_process.state() == QProcess::Running; }
    // Quits as the user's Quit does; true when the program ended by itself with code 0.
    bool quit();
    // Waits until the program has ended by itself.
    bool waitForExit(int timeoutMs);
    int exitCode() const { return m_process.exitCode(); }
    // Whether a signal ended the program.
    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }
    void sendSignal(int signal);
    // The dialogs the program has shown so far, one JSON line each.
    QString dialogs() const;

private:
    QTemporaryFile m_dialogs;
    QProcess m_process;
};
