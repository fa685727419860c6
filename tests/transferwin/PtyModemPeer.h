#pragma once

#include "transfer/ModemLink.h"
#include "transfer/ModemRun.h"
#include "transfer/ModemState.h"

#include <QElapsedTimer>

#include <functional>

// Our protocol playing the device on a pty's master side, pumped by the test while the event
// loop turns, so that a window's transfer has a real peer on its line.
class PtyModemPeer
{
public:
    PtyModemPeer(int masterFd, int mode, int retries = 4, int timeoutSeconds = 3);

    void send(const QStringList &files);
    void receive(const QString &target);
    // Moves the bytes and the time of one pass.
    void pump();
    bool finished() const { return m_started && m_link.finished(); }
    // Pumps and turns the event loop until condition holds or timeoutMs passed.
    bool pumpUntil(const std::function<bool()> &condition, int timeoutMs = 10000);

    ModemState state;

private:
    void start();

    int m_fd;
    ModemLink m_link{state};
    ModemRun m_run{state, m_link};
    QElapsedTimer m_clock;
    QByteArray m_unwritten;
    bool m_started = false;
};
