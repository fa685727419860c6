#pragma once

// The real program as the soak runs it: build/brenvale on the soak's X display, on a private
// session bus, with two terminal windows, "Pty" on a relay line of two ptys and "Tcp" connected
// as a TCP client to a relay line's listening socket (a serial server). Transfers start through
// its scripting events. It can be started afresh (after SIGTERM) and a closed window opened again.
#include "PrivateSessionBus.h"
#include "ProgramRun.h"
#include "RelayLine.h"

#include <QTemporaryDir>
#include <QVariant>

#include <memory>

class XvfbDisplay;

namespace Soak {

// The line's speed: a slow serial line, where a 1 KiB block takes 1.1 s and an end often comes
// while a block is still on its way (what a cancel behind it meets), and where blocks reach the
// tools no faster than a serial line delivers them (rx and rb empty their input after each answer,
// and a block that comes sooner is lost to them).
constexpr int LineBaud = 9600;

class SoakProgram
{
public:
    // fileSizeLimit: the program's RLIMIT_FSIZE (a full disk), -1 for none.
    SoakProgram(const XvfbDisplay &display, qint64 fileSizeLimit, bool verbose);
    ~SoakProgram();

    // Starts the program (afresh, when it ran) with both windows connected; false when it did
    // not come up.
    bool start();
    // Both windows are there and connected again: a closed one opened anew, a disconnected one
    // connected, an ended program started afresh.
    bool restore();

    RelayLine &line(bool tcp) { return tcp ? m_tcp : m_pty; }
    qint64 window(bool tcp) const { return tcp ? m_tcpWindow : m_ptyWindow; }
    // The window's name and title: its settings file's.
    static QString title(bool tcp)
    {
        return tcp ? QStringLiteral("Tcp.BrenvaleSettings")
                   : QStringLiteral("Pty.BrenvaleSettings");
    }
    QVariant call(const QString &code, const QVariantList &items, bool *answered = nullptr);
    QDBusConnection bus() const { return m_bus.connection(); }
    pid_t pid() const { return m_pid; }
    // The resident size right after the start.
    qint64 startResidentKb() const { return m_startKb; }
    // The program's own log, and (verbose) its transfer logs.
    QString log() const;

private:
    bool windowsUp();
    QString settingsOf(bool tcp) const;

    const XvfbDisplay &m_display;
    const qint64 m_limit;
    const bool m_verbose;
    QTemporaryDir m_home;
    PrivateSessionBus m_bus;
    RelayLine m_pty{RelayLine::Ends::Ptys, {LineBaud}};
    RelayLine m_tcp{RelayLine::Ends::Tcp, {LineBaud}};
    std::unique_ptr<ProgramRun> m_run;
    qint64 m_ptyWindow = -1;
    qint64 m_tcpWindow = -1;
    pid_t m_pid = 0; // read from other threads (an end's action, the status watch)
    qint64 m_startKb = 0;
};

} // namespace Soak
