/*
 * Plays one side of a file transfer over a descriptor without a thread of its own. Sending or
 * receiving fills the shared state first and then starts the protocol's run, which reads its task
 * from there. Nothing moves until the test pumps: each pass carries bytes between the line and the
 * link, sets the link's time and resumes the run while it is ready.
 */
#include "PtyModemPeer.h"

#include <QCoreApplication>

#include <cerrno>
#include <unistd.h>

PtyModemPeer::PtyModemPeer(int masterFd, int mode, int retries, int timeoutSeconds)
    : m_fd(masterFd)
{
    state.mMode = mode;
    state.mRetry = retries;
    state.mTimeOut = timeoutSeconds;
}

void PtyModemPeer::send(const QStringList &files)
{
    state.mTask = ModemState::SendTask;
    state.mFiles = files;
    start();
}

void PtyModemPeer::receive(const QString &target)
{
    state.mTask = ModemState::ReceiveTask;
    state.mFiles = {target};
    state.crc_mode = state.mMode != ModemState::XMODEM;
    start();
}

void PtyModemPeer::start()
{
    m_clock.start();
    m_started = true;
    m_link.start(m_run.Run(), 0);
}

void PtyModemPeer::pump()
{
    if (!m_started || m_link.finished())
        return;
    // New output is fetched only when the last one has gone whole. A short write leaves its rest
    // here for the next pass, and the link hears of it after the last byte.
    if (m_link.waiting() == ModemLink::Wait::Write && m_unwritten.isEmpty())
        m_unwritten = m_link.output();
    while (!m_unwritten.isEmpty()) {
        const ssize_t n = ::write(m_fd, m_unwritten.constData(), size_t(m_unwritten.size()));
        if (n <= 0)
            break;
        m_unwritten.remove(0, n);
        if (m_unwritten.isEmpty())
            m_link.written(true);
    }
    char buffer[4096];
    for (qint64 wanted = m_link.wantedBytes(); wanted > 0; wanted = m_link.wantedBytes()) {
        const ssize_t n = ::read(m_fd, buffer, size_t(qMin<qint64>(wanted, sizeof buffer)));
        if (n <= 0)
            break;
        m_link.feed(QByteArray(buffer, int(n)));
    }
    m_link.setNow(m_clock.elapsed());
    while (m_link.ready() && !m_link.finished()) {
        m_link.resume();
        // The run now has output for the line, which the next pass writes.
        if (m_link.waiting() == ModemLink::Wait::Write)
            break;
    }
}

bool PtyModemPeer::pumpUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        pump();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        ::usleep(300);
    }
    return true;
}
