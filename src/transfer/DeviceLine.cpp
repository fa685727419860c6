#include "transfer/DeviceLine.h"

#include <QElapsedTimer>
#include <QtGlobal>

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A pseudo-terminal hands over a few kilobytes a read: one chunk holds them all.
constexpr size_t ReadChunk = 64 * 1024;
// The chunks one read() takes at most: a peer that floods a socket faster than we read would
// otherwise keep it from ever returning to the clock.
constexpr int ChunksPerRead = 16;
// Bits a character takes on the line (start, 8 data, parity, stop), for the time output takes.
constexpr qint64 BitsPerByte = 11;
// How long a block begun goes on waiting for room once its transfer is being ended: a peer that
// reads takes a block in far less; one held up by flow control gets its cancel after it.
constexpr qint64 StoppedWriteMs = 300;

} // namespace

DeviceLine::DeviceLine(int fd, int baudRate, std::function<void()> closed)
    : m_fd(fd)
    , m_baudRate(qMax(0, baudRate))
    , m_chunk(ReadChunk)
    , m_closed(std::move(closed))
{
    // A pseudo-terminal has no modem lines, and its output is with the peer as soon as written.
    int lines = 0;
    m_holdsOutput = ::ioctl(m_fd, TIOCMGET, &lines) == 0;
}

DeviceLine::~DeviceLine()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_closed)
        m_closed();
}

int DeviceLine::pollFor(short events, int timeoutMs)
{
    pollfd fds[2] = {{m_fd, events, 0}, {wakeFd(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeoutMs);
    if (ready < 0)
        return errno == EINTR ? 0 : POLLERR;
    if (fds[1].revents) {
        takeWake();
        return fds[0].revents ? fds[0].revents : -1;
    }
    return ready == 0 ? -1 : fds[0].revents;
}

bool DeviceLine::wait(int timeoutMs, bool forInput)
{
    // Without input wanted, only a hang-up or an error of the device ends the wait early.
    return pollFor(forInput ? POLLIN : 0, timeoutMs) > 0;
}

QByteArray DeviceLine::read()
{
    QByteArray bytes;
    for (int chunks = 0; chunks < ChunksPerRead;) {
        const ssize_t n = ::read(m_fd, m_chunk.data(), m_chunk.size());
        if (n > 0) {
            bytes.append(m_chunk.data(), n);
            if (size_t(n) == m_chunk.size()) {
                ++chunks;
                continue;
            }
            break; // a short read has emptied the driver
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            setEnded();
        break;
    }
    return bytes;
}

bool DeviceLine::write(const QByteArray &data)
{
    // Nothing new goes once the transfer is being ended; what has begun goes whole, or the peer
    // would take the cancel for the rest of a block.
    if (writesInterrupted())
        return false;
    QElapsedTimer clock;
    clock.start();
    qint64 timeoutMs = 2 * lineMs(data.size()) + 1000;
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(m_fd, data.constData() + done, size_t(data.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            setEnded();
            return false;
        }
        // The driver is full (a peer that does not read, a flow control that holds us up). A
        // transfer being ended or cancelled waits for room only a moment.
        if (writesHurried())
            timeoutMs = qMin(timeoutMs, clock.elapsed() + StoppedWriteMs);
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        const int events = pollFor(POLLOUT, int(left));
        if (events > 0 && (events & (POLLERR | POLLHUP)) && !(events & POLLOUT)) {
            setEnded();
            return false;
        }
    }
    if (m_holdsOutput)
        waitForOutput(timeoutMs - clock.elapsed());
    return true;
}

void DeviceLine::dropUnsent()
{
    // A pseudo-terminal drops what its other side has not read; a socket has no such queue.
    ::tcflush(m_fd, TCOFLUSH);
}

qint64 DeviceLine::lineMs(qint64 bytes) const
{
    return m_baudRate > 0 ? bytes * BitsPerByte * 1000 / m_baudRate : 0;
}

void DeviceLine::shutDown(int waitMs)
{
    if (::shutdown(m_fd, SHUT_WR) != 0)
        return;
    QElapsedTimer clock;
    clock.start();
    for (qint64 left = waitMs; left > 0 && !ended(); left = waitMs - clock.elapsed()) {
        if (wait(int(left)))
            read();
    }
}

void DeviceLine::waitForOutput(qint64 timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Sleeps the line time of what is queued, not polling the queue: one wake-up a block.
    int queued = 0;
    while (::ioctl(m_fd, TIOCOUTQ, &queued) == 0 && queued > 0 && !writesHurried()) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return;
        if (pollFor(0, int(qMin(left, lineMs(queued) + 1))) != -1)
            return;
    }
}
