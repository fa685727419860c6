#pragma once

// Programs started as a shell starts them (the program under test, the lrzsz tools, Xvfb,
// dbus-daemon, xdotool): each in a process group of its own, with its standard streams on the
// given files or descriptor, waited for through a pid descriptor (so that a wait ends the moment
// it leaves) and reaped with wait4, which gives its own processor time. The bench and the soak
// share it.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace Spawn {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline qint64 msUntil(Clock::time_point deadline)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

// A process ended with SIGKILL is gone and reaped within this, however loaded the machine.
constexpr int ReapMs = 5000;
// Without a pid descriptor (older kernels) a wait looks this often.
constexpr int ReapLookMs = 2;

// How a started program is set up.
struct SpawnSetup
{
    QString dir;             // working folder; empty: the caller's own
    QString in;              // standard input; empty: /dev/null
    QString out;             // standard output; the same path as in: one read-write opening
    int line = -1;           // standard input and output on this descriptor instead (a socket)
    QString err;             // standard error; empty: /dev/null
    int passFd = -1;         // a descriptor the program gets as its descriptor 3
    QStringList environment; // "NAME=value" set, "NAME" removed, in the caller's environment
};

class Spawned
{
public:
    Spawned(const QString &program, const QStringList &arguments, const SpawnSetup &setup)
    {
        std::vector<std::string> args{program.toStdString()};
        for (const QString &argument : arguments)
            args.push_back(argument.toStdString());
        std::vector<std::string> env = environment(setup.environment);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!setup.dir.isEmpty())
            posix_spawn_file_actions_addchdir_np(&actions,
                                                 QFile::encodeName(setup.dir).constData());
        const std::string in = streamPath(setup.in), out = streamPath(setup.out),
                          err = streamPath(setup.err);
        if (setup.line >= 0) {
            posix_spawn_file_actions_adddup2(&actions, setup.line, 0);
            posix_spawn_file_actions_adddup2(&actions, setup.line, 1);
        } else if (!setup.in.isEmpty() && setup.in == setup.out) {
            posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDWR | O_NOCTTY, 0);
            posix_spawn_file_actions_adddup2(&actions, 0, 1);
        } else {
            posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY | O_NOCTTY, 0);
            posix_spawn_file_actions_addopen(&actions, 1, out.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY, 0600);
        }
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY, 0600);
        if (setup.passFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, setup.passFd, 3);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Its own group, so that ending it ends what it started; every signal at its default,
        // whatever the caller's own runner ignores.
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                                  POSIX_SPAWN_SETSIGMASK);
        std::vector<char *> argv = pointers(args), envp = pointers(env);
        if (posix_spawnp(&m_pid, args[0].c_str(), &actions, &attributes, argv.data(),
                         envp.data()) != 0)
            m_pid = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (m_pid > 0)
            m_pidFd = int(::syscall(SYS_pidfd_open, m_pid, 0));
    }
    ~Spawned()
    {
        stop();
        if (m_pidFd >= 0)
            ::close(m_pidFd);
    }
    Spawned(const Spawned &) = delete;
    Spawned &operator=(const Spawned &) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    bool running() const { return m_pid > 0 && !m_ended; }

    // Waits up to ms for the program to leave (0: a look); true once it has.
    bool waitForExit(qint64 ms)
    {
        if (!running())
            return m_ended;
        if (m_pidFd >= 0) {
            pollfd p{m_pidFd, POLLIN, 0};
            ::poll(&p, 1, int(qMax<qint64>(ms, 0)));
            return reap();
        }
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (!reap() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(ReapLookMs));
        return m_ended;
    }
    // The exit code; -1 when a signal ended it or it has not ended.
    int exitCode() const { return m_ended && WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1; }
    // User and system seconds of its whole life, once it has ended.
    double cpuSeconds() const
    {
        if (!m_ended)
            return -1;
        return double(m_usage.ru_utime.tv_sec + m_usage.ru_stime.tv_sec) +
               (m_usage.ru_utime.tv_usec + m_usage.ru_stime.tv_usec) / 1e6;
    }
    // Ends its whole group at once.
    void stop()
    {
        if (!running())
            return;
        ::kill(-m_pid, SIGKILL);
        waitForExit(ReapMs);
    }
    // Asks it to quit (SIGTERM), as the desktop does at log-out; ends it after ms.
    void terminate(qint64 ms)
    {
        if (!running())
            return;
        ::kill(m_pid, SIGTERM);
        if (!waitForExit(ms))
            stop();
    }

private:
    bool reap()
    {
        if (m_pid <= 0 || m_ended)
            return m_ended;
        if (::wait4(m_pid, &m_status, WNOHANG, &m_usage) == m_pid)
            m_ended = true;
        return m_ended;
    }
    static std::string streamPath(const QString &path)
    {
        return path.isEmpty() ? std::string("/dev/null") : QFile::encodeName(path).toStdString();
    }
    static std::vector<std::string> environment(const QStringList &changes)
    {
        std::vector<std::string> env;
        for (char **entry = environ; *entry; ++entry) {
            const QString text = QString::fromLocal8Bit(*entry);
            const QString name = text.section(QLatin1Char('='), 0, 0);
            bool changed = false;
            for (const QString &change : changes)
                changed = changed || change.section(QLatin1Char('='), 0, 0) == name;
            if (!changed)
                env.push_back(*entry);
        }
        for (const QString &change : changes) {
            if (change.contains(QLatin1Char('=')))
                env.push_back(change.toLocal8Bit().toStdString());
        }
        return env;
    }
    static std::vector<char *> pointers(std::vector<std::string> &texts)
    {
        std::vector<char *> result;
        for (std::string &text : texts)
            result.push_back(text.data());
        result.push_back(nullptr);
        return result;
    }

    pid_t m_pid = -1;
    int m_pidFd = -1;
    bool m_ended = false;
    int m_status = 0;
    rusage m_usage{};
};

} // namespace Spawn
