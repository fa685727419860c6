#pragma once

// Shared pieces of the whole-flow benchmarks: raw pseudo-terminal pairs, reference programs
// started with their standard streams on given descriptors, figures of the process, medians,
// and the application set up as the program's start sets it up.
#include "RawPty.h"
#include "app/App.h"
#include "core/TerminalCore.h"
#include "stores/TerminalStore.h"
#include "terminal/window/winTerm.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <spawn.h>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char **environ;

namespace Bench {

using Pty = RawPty;

// A program started with standard input and output on the given descriptors (-1: /dev/null).
class Child
{
public:
    Child(const std::vector<std::string> &argv, int in, int out)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (in >= 0)
            posix_spawn_file_actions_adddup2(&actions, in, 0);
        else
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (out >= 0)
            posix_spawn_file_actions_adddup2(&actions, out, 1);
        else
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::vector<char *> args;
        for (const std::string &arg : argv)
            args.push_back(const_cast<char *>(arg.c_str()));
        args.push_back(nullptr);
        if (posix_spawnp(&mPid, args[0], &actions, nullptr, args.data(), environ) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() { stop(); }
    bool started() const { return mPid > 0; }
    // Waits for the end; the exit status, or -1.
    int wait()
    {
        int status = 0;
        if (mPid <= 0 || waitpid(mPid, &status, 0) != mPid)
            return -1;
        mPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void stop()
    {
        if (mPid <= 0)
            return;
        ::kill(mPid, SIGTERM);
        wait();
    }

private:
    pid_t mPid = -1;
};

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// "median (least-most)" of values, each with the given decimals.
inline std::string spread(const std::vector<double> &values, int decimals = 2)
{
    if (values.empty())
        return "-";
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    char text[96];
    std::snprintf(text, sizeof text, "%.*f (%.*f-%.*f)", decimals, median(values), decimals, *least,
                  decimals, *most);
    return text;
}

inline double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Resident size of this process in bytes.
inline qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Printable text of lines of about 70 characters, as a log or a source file.
inline QByteArray textPayload(qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = (i % 71 == 70) ? '\n' : char(' ' + (i * 7 + i / 97) % 95);
    return data;
}

// Runs the event loop as the program does, sleeping while nothing happens, until done() holds
// or timeoutMs has passed. The heartbeat only wakes the loop to look at done().
template<typename Done>
bool runUntil(Done done, int timeoutMs, int heartbeatMs = 5)
{
    QTimer heartbeat;
    heartbeat.start(heartbeatMs);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The application object as the program's start makes it, with its configuration in a
// temporary folder and every dialog answered into a log.
class AppSetup
{
public:
    AppSetup()
    {
        qputenv("XDG_CONFIG_HOME", mHome.path().toLocal8Bit());
        qputenv("BRENVALE_TEST_DIALOGS", mHome.filePath(QStringLiteral("dialogs.log")).toUtf8());
        QDir(mHome.path()).mkpath(QStringLiteral("Brenvale"));
        mApp = std::make_unique<App>();
        mApp->mTerminalStore = std::make_unique<TerminalStore>();
        mApp->GenerateANSIcolors();
    }
    ~AppSetup() { mApp->SuppressDialogs = true; }
    App &app() { return *mApp; }
    QString home() const { return mHome.path(); }

    // Lists device paths in "ports.ini", as a user does for pseudo-terminals, and rescans.
    void listPorts(const QStringList &paths)
    {
        QFile ini(mHome.filePath(QStringLiteral("Brenvale/ports.ini")));
        if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ini.write(paths.join(QLatin1Char('\n')).toUtf8() + '\n');
        ini.close();
        mApp->GetSerialPorts(false, true);
    }

    // A window opened from a settings file of these lines, as File > Open does.
    winTerm *openSettings(const QString &name, const QStringList &lines)
    {
        const QString path = mHome.filePath(name + QStringLiteral(".BrenvaleSettings"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
        file.close();
        return mApp->ReadFolderItem(path, false);
    }

    static void closeWindow(winTerm *window)
    {
        if (!window)
            return;
        window->core().settings().frame.PreventWindowClosure = false;
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    QTemporaryDir mHome;
    std::unique_ptr<App> mApp;
};

// The text after --name on the command line, or fallback when it is not given.
inline QString option(const QString &name, const QString &fallback = QString())
{
    const QStringList args = QCoreApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--") + name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

inline qint64 numberOption(const QString &name, qint64 fallback)
{
    const QString text = option(name);
    return text.isEmpty() ? fallback : text.toLongLong();
}

inline bool flagOption(const QString &name)
{
    return QCoreApplication::arguments().contains(QStringLiteral("--") + name);
}

// Lets the program run its event loop for ms, as it does when nothing happens.
inline void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline void useDefaultPlatform()
{
    // Under a display (xvfb-run) the windows are real; otherwise they are drawn offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace Bench
