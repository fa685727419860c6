#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

// The real program, built next to the tests, run headless on its own configuration folder: dialogs
// go to a log (unless shown), no desktop bus, no serial devices, in a process group of its own.
// Ends it on destruction (SIGTERM, then kill).
class ProgramRun
{
public:
    explicit ProgramRun(const QString &configHome);
    ~ProgramRun();
    ProgramRun(const ProgramRun &) = delete;
    ProgramRun &operator=(const ProgramRun &) = delete;

    static QString programPath();
    qint64 processId() const { return m_process.processId(); }
    // Whether the program is held stopped (SIGSTOP), or that process.
    bool stopped() const { return processStopped(processId()); }
    static bool processStopped(qint64 processId);
    // Whether the running program holds the file open (a device it connected to, say).
    bool holdsOpen(const QString &path) const;

    // Before start: one more variable of the program's environment, or the X display to show
    // its windows on (instead of none).
    void setEnvironment(const QString &name, const QString &value);
    void useDisplay(const QString &display);
    // Before start: the program shows its dialogs (on its display, or offscreen) and waits in
    // them as for a user, instead of answering them into the log.
    void showDialogs();

    // Before start: keeps what the program writes to its log (standard error) for errors(),
    // instead of passing it on.
    void collectErrors();
    QByteArray errors();
    // Before start: what the program writes (its output and its log) is appended to the file,
    // for a caller that runs no event loop to collect it.
    void logTo(const QString &file);

    bool start(const QStringList &arguments);
    // Starts it with arguments given as bytes, such as file names that are no UTF-8, which a Qt
    // text cannot carry to a command line.
    bool startWithBytes(const QList<QByteArray> &arguments);
    // Runs the program under a file-size limit (RLIMIT_FSIZE) of that many bytes.
    void setFileSizeLimit(qint64 bytes);
    // The program starts with the signal ignored, as under nohup. Otherwise SIGTERM, SIGHUP and
    // SIGINT start at their default action, whatever the test's own runner ignores.
    void ignoreAtStart(int signal);
    // The exit code, or -1 when a signal ended the program.
    int exitCode() const;
    // Waits for the program to end by itself; true when it exited normally with code 0.
    bool waitForExit(int timeoutMs = 30000);
    // Waits for the program to end by itself, whatever its status; false on time-out.
    bool waitForEnd(int timeoutMs);
    // Signals the program; nothing once it has ended.
    void sendSignal(int signal);
    bool running() const { return m_process.state() == QProcess::Running; }
    // Quits as the user's Quit does; true when the program ended by itself with code 0.
    bool quit();
    // The dialogs the program has shown so far, one JSON line each.
    QString dialogs() const;

private:
    void prepareChild();

    QTemporaryFile m_dialogs;
    qint64 m_fileSizeLimit = -1;
    QList<int> m_ignoredAtStart;
    QByteArray m_errors;
    QProcess m_process;
};
