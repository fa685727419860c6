#include "platform/DeviceReader.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace Platform {

namespace {

// A pseudo-terminal hands over a few kilobytes a read, a serial driver less: one chunk holds many.
constexpr qsizetype ReadChunk = 64 * 1024;
constexpr int FaultRetryMs = 20;
// How long bytes may wait for the owner's own read before the reader takes them.
constexpr int GraceMs = 10;
// A pause this long ends a flood: the owner reads first again.
constexpr int QuietMs = 100;
// During a flood, once this many bytes were read within a stretch of NewsSpacingMs, the owner
// hears of the rest at the stretch's end (or at once when the buffer is full): news for every
// read of a few kilobytes would wake its thread thousands of times a second. Less than that (a
// transfer's answers and blocks, a serial line's pace) is told at once, as a peer waits for it.
constexpr int NewsSpacingMs = 5;
constexpr qsizetype NewsBudget = 32 * 1024;
// A flood that filled the buffer and then brought nothing for this long, with nothing waiting in
// the driver, has paused (or ended): its owner takes the rest now instead of at its next look, a
// tenth of a second away. Quiet for QuietMs, it is over.
constexpr int FloodPauseMs = 5;

qint64 msOf(std::chrono::steady_clock::time_point at)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

qint64 nowMs()
{
    return msOf(std::chrono::steady_clock::now());
}

qint64 elapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 since)
        .count();
}

} // namespace

DeviceReader::DeviceReader(qsizetype limit)
    : m_limit(limit)
{}

DeviceReader::~DeviceReader()
{
    stop();
}

bool DeviceReader::start(int fd, std::function<void()> onNews)
{
    stop();
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0)
        return false;
    m_fd = fd;
    m_onNews = std::move(onNews);
    m_stop = false;
    m_held = false;
    m_newsTold = false;
    m_gotBytes = false;
    m_flooding = false;
    m_newsHeld = false;
    m_filled = false;
    m_paused = false;
    m_pauseNews = false;
    m_lastReadMs = nowMs();
    m_pauseFor = -1;
    m_stretchStart = {};
    m_stretchBytes = 0;
    m_lastStretchFull = false;
    m_endErrno = 0;
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        ::close(m_wakeFd);
        m_wakeFd = -1;
        m_fd = -1;
        errno = EAGAIN;
        return false;
    }
    return true;
}

void DeviceReader::stop()
{
    if (m_thread.joinable()) {
        m_stop = true;
        wake();
        m_thread.join();
    }
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    m_wakeFd = -1;
    m_fd = -1;
}

bool DeviceReader::finish(qsizetype most)
{
    const int fd = m_fd;
    stop();
    char chunk[ReadChunk];
    for (qsizetype taken = 0; fd >= 0 && !m_endErrno && taken < most;) {
        const ssize_t n = ::read(fd, chunk, size_t(qMin(ReadChunk, most - taken)));
        if (n > 0) {
            append(chunk, n);
            taken += n;
            m_gotBytes = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            m_endErrno = n == 0 ? EIO : errno;
        break;
    }
    const qsizetype before = m_available;
    takeNews();
    return m_available > before;
}

void DeviceReader::wake()
{
    const std::uint64_t one = 1;
    // A full counter still wakes the reader: a failed write loses nothing.
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void DeviceReader::run()
{
    while (!m_stop) {
        // While the buffer is full the device is not watched at all: a hung-up device would
        // otherwise wake the reader again and again.
        pollfd fds[2] = {{m_held ? -1 : m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, waitMs());
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            m_endErrno = errno;
            noteNews();
            return;
        }
        if (m_newsHeld && elapsedMs(m_stretchStart) >= NewsSpacingMs)
            tellNews();
        if (m_filled && !m_held && !(fds[0].revents & POLLIN))
            notePause();
        if (ready == 0) {
            if (m_flooding && elapsedMs(m_lastBytes) >= QuietMs) {
                // Quiet again: the owner reads for itself first, once it has heard of it.
                m_flooding = false;
                tellNews();
            }
            continue;
        }
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
        }
        if (m_stop)
            return;
        if (!fds[0].revents)
            continue;
        if (m_flooding && ownerKeepsUp()) {
            // The owner reads for itself first again, once it has heard of it.
            m_flooding = false;
            tellNews();
        }
        if (!m_flooding) {
            if (!ownerIsBusy())
                continue;
            m_flooding = true;
            m_lastBytes = std::chrono::steady_clock::now();
        }
        const qsizetype taken = drain(true, m_limit);
        if (taken < 0)
            return;
        // A driver that flags a fault but hands over nothing would wake the reader at once
        // again: look again a little later.
        if (taken == 0 && (fds[0].revents & (POLLERR | POLLHUP))) {
            pollfd wakeOnly{m_wakeFd, POLLIN, 0};
            ::poll(&wakeOnly, 1, FaultRetryMs);
        }
    }
}

int DeviceReader::waitMs() const
{
    qint64 wait = -1; // for ever
    const auto atMost = [&wait](qint64 ms) {
        ms = std::clamp<qint64>(ms, 0, QuietMs);
        wait = wait < 0 ? ms : qMin(wait, ms);
    };
    if (m_flooding) {
        atMost(QuietMs - elapsedMs(m_lastBytes));
        if (m_newsHeld)
            atMost(NewsSpacingMs - elapsedMs(m_stretchStart));
    }
    if (m_filled && !m_held) {
        const qint64 lastRead = m_lastReadMs;
        atMost(lastRead + (m_pauseFor == lastRead ? QuietMs : FloodPauseMs) - nowMs());
    }
    return int(wait);
}

bool DeviceReader::ownerIsBusy()
{
    // An owner waiting in its event loop reads what comes at once, as it always did; the reader
    // takes over when the owner has read nothing for a moment while bytes wait, and keeps on
    // until they pause. Bytes there after an owner's read are new ones, not a sign of a busy
    // owner: a peer that answers each of its blocks at once always has an answer on the way.
    const quint64 ownerReads = m_ownerReads;
    pollfd wakeOnly{m_wakeFd, POLLIN, 0};
    ::poll(&wakeOnly, 1, GraceMs);
    if (m_stop || m_held || m_ownerReads != ownerReads)
        return false;
    pollfd device{m_fd, POLLIN, 0};
    return ::poll(&device, 1, 0) > 0 && device.revents;
}

bool DeviceReader::ownerKeepsUp() const
{
    const bool bulk = m_lastStretchFull || m_stretchBytes > NewsBudget;
    if (m_newsTold || m_newsHeld || bulk)
        return false;
    std::lock_guard<std::mutex> lock(m_bufferLock);
    return m_buffer.isEmpty();
}

bool DeviceReader::readNow()
{
    if (m_fd < 0 || m_endErrno)
        return false;
    // Bounded, so a flood cannot keep the caller here. The device's end, if it came, is left
    // for the caller to see in endErrno(). While the reader takes a flood the bytes are its to
    // read: the caller hears of them at the news.
    if (!m_flooding)
        drain(false, ReadChunk * 4);
    return takeNews();
}

qsizetype DeviceReader::drain(bool onThread, qsizetype most)
{
    char chunk[ReadChunk];
    qsizetype taken = 0;
    while (taken < most && !m_stop) {
        // Each read with its append, in turn with the other thread's, so bytes keep their order;
        // held for one read only, so that neither thread waits out the other's whole drain (the
        // owner's tick would stall for a megabyte's reading).
        std::lock_guard<std::mutex> order(m_readOrder);
        if (m_endErrno)
            return -1;
        qsizetype room = 0;
        {
            std::lock_guard<std::mutex> lock(m_bufferLock);
            room = qMin(ReadChunk, m_limit - m_buffer.size());
        }
        if (room <= 0)
            break;
        const ssize_t n = ::read(m_fd, chunk, size_t(room));
        if (n > 0) {
            append(chunk, n);
            taken += n;
            m_gotBytes = true;
            const auto now = std::chrono::steady_clock::now();
            m_lastReadMs = msOf(now);
            if (onThread) {
                m_lastBytes = now;
                if (elapsedMs(m_stretchStart) >= NewsSpacingMs) {
                    m_lastStretchFull = m_stretchBytes > NewsBudget;
                    m_stretchStart = m_lastBytes;
                    m_stretchBytes = 0;
                }
                m_stretchBytes += n;
                if (m_held || m_stretchBytes <= NewsBudget)
                    tellNews();
                else
                    m_newsHeld = true;
            } else {
                ++m_ownerReads;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return taken;
        m_endErrno = n == 0 ? EIO : errno;
        if (onThread)
            noteNews();
        return -1;
    }
    return taken;
}

void DeviceReader::append(const char *data, qsizetype size)
{
    std::lock_guard<std::mutex> lock(m_bufferLock);
    m_buffer.append(data, size);
    // Decided under the lock that take() holds, so a take in between cannot be missed.
    if (m_buffer.size() >= m_limit) {
        m_held = true;
        m_filled = true;
    }
}

void DeviceReader::tellNews()
{
    m_newsHeld = false;
    noteNews();
}

void DeviceReader::notePause()
{
    const qint64 lastRead = m_lastReadMs;
    const qint64 quiet = nowMs() - lastRead;
    if (quiet >= FloodPauseMs && m_pauseFor != lastRead) {
        m_pauseFor = lastRead; // once for each pause
        bool left = false;
        {
            std::lock_guard<std::mutex> lock(m_bufferLock);
            left = !m_buffer.isEmpty();
            if (left)
                m_paused = true;
        }
        if (left) {
            m_pauseNews = true;
            tellNews();
        }
    }
    if (quiet >= QuietMs)
        m_filled = false;
}

void DeviceReader::noteNews()
{
    if (!m_newsTold.exchange(true) && m_onNews)
        m_onNews();
}

bool DeviceReader::takeNews()
{
    std::lock_guard<std::mutex> lock(m_bufferLock);
    m_newsTold = false;
    m_available = m_buffer.size();
    const bool paused = m_pauseNews.exchange(false);
    return m_gotBytes.exchange(false) || paused;
}

bool DeviceReader::full() const
{
    std::lock_guard<std::mutex> lock(m_bufferLock);
    return m_buffer.size() >= m_limit;
}

QByteArray DeviceReader::take(qsizetype maxSize)
{
    QByteArray out;
    bool resume = false;
    {
        std::lock_guard<std::mutex> lock(m_bufferLock);
        maxSize = qMin(maxSize, m_available);
        if (maxSize <= 0)
            return out;
        m_available -= maxSize;
        if (maxSize == m_buffer.size()) {
            // A copy: the buffer keeps its storage for the next reads.
            out = QByteArray(m_buffer.constData(), m_buffer.size());
            m_buffer.resize(0);
        } else {
            out = m_buffer.left(maxSize);
            m_buffer.remove(0, maxSize);
        }
        if (m_buffer.isEmpty())
            m_paused = false;
        resume = m_held && m_buffer.size() < m_limit;
        if (resume)
            m_held = false;
    }
    if (resume && m_wakeFd >= 0)
        wake();
    return out;
}

QByteArray DeviceReader::peek() const
{
    std::lock_guard<std::mutex> lock(m_bufferLock);
    return QByteArray(m_buffer.constData(), m_available);
}

void DeviceReader::discard(const std::function<void()> &inDriver)
{
    std::lock_guard<std::mutex> order(m_readOrder);
    {
        std::lock_guard<std::mutex> lock(m_bufferLock);
        m_buffer.resize(0);
        m_available = 0;
        m_held = false;
        m_paused = false;
    }
    if (inDriver)
        inDriver();
    if (m_wakeFd >= 0)
        wake();
}

void DeviceReader::clear()
{
    std::lock_guard<std::mutex> lock(m_bufferLock);
    m_buffer.clear();
    m_available = 0;
    m_held = false;
    m_paused = false;
    m_gotBytes = false;
    m_endErrno = 0;
}

} // namespace Platform
