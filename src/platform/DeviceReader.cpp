#include "platform/DeviceReader.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <limits>
#include <poll.h>
#include <pthread.h>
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
constexpr char ThreadName[] = "brenvale-reader";
// Poll's news of a device that hangs up or fails.
constexpr short Ending = POLLHUP | POLLERR;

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

DeviceReader::Flood DeviceReader::next(Flood now, FloodEvent event)
{
    switch (event) {
    case FloodEvent::OwnerBusy:
        return filled(now) ? Flood::TakingFull : Flood::Taking;
    case FloodEvent::BufferFilled:
        return takes(now) ? Flood::TakingFull : Flood::OwnerFull;
    case FloodEvent::OwnerKeepsUp:
        return filled(now) ? Flood::OwnerFull : Flood::None;
    case FloodEvent::Quiet:
        return Flood::None;
    }
    return now;
}

void DeviceReader::shift(FloodEvent event)
{
    Flood now = m_flood.load();
    while (!m_flood.compare_exchange_weak(now, next(now, event))) {
    }
    // The owner looks at the device again once it has heard of it.
    if (takes(now) && !takes(next(now, event)))
        tellNews();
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
    m_flood = Flood::None;
    m_news = 0;
    m_lastReadMs = nowMs() - QuietMs; // quiet so far
    m_pauseFor = -1;
    m_stretch = {};
    m_endErrno = 0;
    {
        std::lock_guard<std::mutex> lock(m_bufferLock);
        m_paused = false;
    }
    try {
        m_thread = std::thread([this] { run(); });
        // Named, so that it shows as the port's in a list of threads.
        pthread_setname_np(m_thread.native_handle(), ThreadName);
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
    if (m_thread.joinable()) {
        m_stop = true;
        wake();
        m_thread.join();
    }
    if (m_fd >= 0)
        readDevice(Side::Closing, most);
    stop();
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
        const bool held = full();
        pollfd fds[2] = {{held ? -1 : m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, waitMs(held));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            m_endErrno = errno;
            noteNews();
            return;
        }
        if (m_stretch.held && elapsedMs(m_stretch.start) >= NewsSpacingMs)
            tellNews();
        const bool bytesWait = fds[0].revents & POLLIN;
        if (filled(m_flood) && !held && !bytesWait)
            notePause();
        // While the buffer was full the device went unwatched: the owner's slow take is no pause.
        if (m_flood != Flood::None && !held && !bytesWait && quietMs() >= QuietMs)
            shift(FloodEvent::Quiet);
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
        }
        if (m_stop)
            return;
        if (fds[0].revents && !serve(fds[0].revents))
            return;
    }
}

bool DeviceReader::serve(short deviceEvents)
{
    // A device that ends is read at once, and so are the first bytes after a quiet spell (often
    // a device's last words): the kernel throws away what a hung-up device still held. Bytes
    // that follow others closely are the owner's to read first.
    if (!(deviceEvents & Ending)) {
        if (flooding() && ownerKeepsUp())
            shift(FloodEvent::OwnerKeepsUp);
        if (!flooding() && quietMs() < QuietMs) {
            if (!ownerIsBusy())
                return true;
            m_lastReadMs = nowMs(); // the flood's quiet counts from here
            shift(FloodEvent::OwnerBusy);
        }
    }
    const qsizetype taken = readDevice(Side::Thread, m_limit);
    if (taken < 0)
        return false;
    // A driver that flags a fault but hands over nothing would wake the reader at once again:
    // look again a little later.
    if (taken == 0 && (deviceEvents & Ending)) {
        pollfd wakeOnly{m_wakeFd, POLLIN, 0};
        ::poll(&wakeOnly, 1, FaultRetryMs);
    }
    return true;
}

int DeviceReader::waitMs(bool held) const
{
    qint64 wait = -1; // for ever
    const auto atMost = [&wait](qint64 ms) {
        ms = std::clamp<qint64>(ms, 0, QuietMs);
        wait = wait < 0 ? ms : qMin(wait, ms);
    };
    if (flooding()) {
        if (!held)
            atMost(QuietMs - quietMs());
        if (m_stretch.held)
            atMost(NewsSpacingMs - elapsedMs(m_stretch.start));
    }
    if (filled(m_flood) && !held) {
        const qint64 lastRead = m_lastReadMs;
        atMost(lastRead + (m_pauseFor == lastRead ? QuietMs : FloodPauseMs) - nowMs());
    }
    return int(wait);
}

qint64 DeviceReader::quietMs() const
{
    return nowMs() - m_lastReadMs;
}

bool DeviceReader::ownerIsBusy()
{
    // An owner waiting in its event loop reads what comes at once, as it always did; the reader
    // takes over when the owner has read nothing for a moment while bytes wait, and keeps on
    // until they pause. Bytes there after an owner's read are new ones, not a sign of a busy
    // owner: a peer that answers each of its blocks at once always has an answer on the way.
    // Meanwhile the device is watched for its end only: at a hang-up the reader reads at once.
    const quint64 ownerReads = m_ownerReads;
    pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_fd, 0, 0}};
    ::poll(fds, 2, GraceMs);
    if (m_stop || full())
        return false;
    if (fds[1].revents & Ending)
        return true;
    if (m_ownerReads != ownerReads)
        return false;
    pollfd device{m_fd, POLLIN, 0};
    return ::poll(&device, 1, 0) > 0 && device.revents;
}

bool DeviceReader::ownerKeepsUp() const
{
    const bool bulk = m_stretch.lastFull || m_stretch.bytes > NewsBudget;
    if ((m_news & NewsTold) || m_stretch.held || bulk)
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
    if (!flooding())
        readDevice(Side::Owner, ReadChunk * 4);
    return takeNews();
}

qsizetype DeviceReader::readDevice(Side side, qsizetype most)
{
    char chunk[ReadChunk];
    // Closing, the driver's last bytes are taken past the bound.
    const qsizetype limit = side == Side::Closing ? std::numeric_limits<qsizetype>::max() : m_limit;
    qsizetype taken = 0;
    while (taken < most && !(side == Side::Thread && m_stop)) {
        // Each read with its append, in turn with the other thread's, so bytes keep their order;
        // held for one read only, so that neither thread waits out the other's whole drain (the
        // owner's tick would stall for a megabyte's reading).
        std::lock_guard<std::mutex> order(m_readOrder);
        if (m_endErrno)
            return -1;
        qsizetype room = 0;
        {
            std::lock_guard<std::mutex> lock(m_bufferLock);
            room = std::min({ReadChunk, most - taken, limit - m_buffer.size()});
        }
        if (room <= 0)
            break;
        const ssize_t n = ::read(m_fd, chunk, size_t(room));
        if (n > 0) {
            noteRead(side, chunk, n);
            taken += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return taken;
        m_endErrno = n == 0 ? EIO : errno;
        if (side == Side::Thread)
            noteNews();
        return -1;
    }
    return taken;
}

void DeviceReader::noteRead(Side side, const char *data, qsizetype size)
{
    append(data, size);
    m_news |= NewsBytes;
    const auto now = std::chrono::steady_clock::now();
    m_lastReadMs = msOf(now);
    if (side == Side::Owner)
        ++m_ownerReads;
    if (side != Side::Thread)
        return;
    if (elapsedMs(m_stretch.start) >= NewsSpacingMs) {
        m_stretch.lastFull = m_stretch.bytes > NewsBudget;
        m_stretch.start = now;
        m_stretch.bytes = 0;
    }
    m_stretch.bytes += size;
    if (full() || m_stretch.bytes <= NewsBudget)
        tellNews();
    else
        m_stretch.held = true;
}

void DeviceReader::append(const char *data, qsizetype size)
{
    bool filled = false;
    {
        std::lock_guard<std::mutex> lock(m_bufferLock);
        m_buffer.append(data, size);
        filled = m_buffer.size() >= m_limit;
    }
    if (filled)
        shift(FloodEvent::BufferFilled);
}

void DeviceReader::tellNews()
{
    m_stretch.held = false;
    noteNews();
}

void DeviceReader::notePause()
{
    const qint64 lastRead = m_lastReadMs;
    if (nowMs() - lastRead < FloodPauseMs || m_pauseFor == lastRead)
        return;
    m_pauseFor = lastRead; // once for each pause
    {
        std::lock_guard<std::mutex> lock(m_bufferLock);
        if (m_buffer.isEmpty())
            return;
        m_paused = true;
    }
    m_news |= NewsPause;
    tellNews();
}

void DeviceReader::noteNews()
{
    if (!(m_news.fetch_or(NewsTold) & NewsTold) && m_onNews)
        m_onNews();
}

bool DeviceReader::takeNews()
{
    std::lock_guard<std::mutex> lock(m_bufferLock);
    m_available = m_buffer.size();
    return m_news.exchange(0) & (NewsBytes | NewsPause);
}

bool DeviceReader::floodPaused() const
{
    std::lock_guard<std::mutex> lock(m_bufferLock);
    return m_paused;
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
        const bool wasFull = m_buffer.size() >= m_limit;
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
        // The reader left the device alone while the buffer was full.
        resume = wasFull && m_buffer.size() < m_limit;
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
        m_paused = false;
    }
    if (inDriver)
        inDriver();
    if (m_wakeFd >= 0)
        wake();
}

void DeviceReader::restore(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(m_bufferLock);
    m_buffer.prepend(bytes);
    m_available = m_buffer.size();
}

void DeviceReader::clear()
{
    std::lock_guard<std::mutex> lock(m_bufferLock);
    m_buffer.clear();
    m_available = 0;
    m_paused = false;
    m_news &= ~NewsBytes;
    m_endErrno = 0;
}

} // namespace Platform
