/*
 * Opens a raw pty pair and moves bytes through its master end within a time limit. The master is
 * non-blocking: when a read or write cannot go on, the loops process Qt events and then poll for
 * at most 2 ms, so a program side in the same thread gets its turn. The test's own slave
 * descriptor stays open until close(), which keeps the master from reporting a hang-up while
 * nobody else has the slave open.
 */
#include "PtyPair.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

void makeRaw(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
}

void pumpEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

PtyPair::PtyPair()
{
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    makeRaw(m_master);
    makeRaw(m_slave);
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slavePath = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair()
{
    close();
}

void PtyPair::close()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    // With -1 in both, a second close() from the destructor does nothing, and isValid() turns
    // false.
    m_slave = m_master = -1;
}

bool PtyPair::writeMaster(const QByteArray &data, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    qsizetype done = 0;
    while (done < data.size() && clock.elapsed() < timeoutMs) {
        const ssize_t n = ::write(m_master, data.constData() + done, size_t(data.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pumpEvents();
        pollfd p{m_master, POLLOUT, 0};
        ::poll(&p, 1, 2);
    }
    return done == data.size();
}

QByteArray PtyPair::readMaster(qint64 count, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    char buffer[65536];
    while (out.size() < count && clock.elapsed() < timeoutMs) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            // One read may bring more than is still wanted, so the result can be longer than
            // count.
            out.append(buffer, n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        pumpEvents();
        pollfd p{m_master, POLLIN, 0};
        ::poll(&p, 1, 2);
    }
    return out;
}
