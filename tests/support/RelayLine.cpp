#include "RelayLine.h"

#include "SeedMix.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <deque>

namespace {

using Clock = std::chrono::steady_clock;

// A line idle longer than this starts its next character as if it had been idle this long: one
// wake-up's lateness is made up, no more.
constexpr auto IdleLine = std::chrono::milliseconds(1);
// How long a wait lasts when nothing is due (a command wakes it at once).
constexpr int IdleWaitMs = 50;
// What the relay takes ahead from an end before it stops reading it (the end's own buffer holds
// the rest back, as a serial port's does).
constexpr size_t TakeAhead = 64 * 1024;
// What a streaming device keeps queued: its text goes as fast as the line carries it.
constexpr size_t StreamAhead = 128;

enum class Fate { Passes, Dropped, Doubled, Flipped };

// The same seed, direction and index give the same fate in every run.
Fate fateOf(const LineKind &kind, bool fromSender, quint64 index, int &bit)
{
    if (kind.rate <= 0)
        return Fate::Passes;
    const quint64 draw = seedMix(kind.seed ^ seedMix((index << 1) | (fromSender ? 0 : 1)));
    if (double(draw >> 11) * 0x1.0p-53 >= kind.rate)
        return Fate::Passes;
    const quint64 more = seedMix(draw);
    bit = int(more % 8);
    return Fate((more >> 8) % 3 + 1);
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

void drainDescriptor(int fd)
{
    if (fd < 0)
        return;
    char bytes[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, DrainQuietMs) > 0 && (p.revents & POLLIN) &&
           ::read(fd, bytes, sizeof bytes) > 0) {
    }
    ::tcflush(fd, TCIFLUSH);
}

// One direction of the line.
struct RelayLine::Way
{
    explicit Way(bool towardA)
        : towardA(towardA)
    {}
    struct Byte
    {
        char value;
        bool fromLine;           // the line's own (noise, watch); else said on an end's behalf
        bool asked;              // the watch has seen it
        Clock::time_point taken; // when it reached the line: the line carries it from then on
    };
    const bool towardA;
    bool fromSender = false;
    std::deque<Byte> waiting;
    QByteArray out; // passed, not yet taken by the end
    Clock::time_point lineFree;
    quint64 index = 0; // the line's bytes that passed, for the noise's draws
};

// What waits can pass: an end that takes nothing more holds its way back.
bool RelayLine::canMove(const Way &way)
{
    return !way.waiting.empty() && size_t(way.out.size()) < TakeAhead;
}

RelayLine::RelayLine(Ends ends, const LineKind &kind)
    : m_ends(ends)
    , m_ab(std::make_unique<Way>(false))
    , m_ba(std::make_unique<Way>(true))
{
    if (ends == Ends::Ptys) {
        m_ptyA = std::make_unique<RawPty>(true);
        m_ptyB = std::make_unique<RawPty>(true);
    } else {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&address), length) == 0 &&
            ::listen(m_listen, 1) == 0 &&
            ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_kind = kind;
    m_charNs = kind.baud > 0 ? 10'000'000'000LL / kind.baud : 0;
    m_ab->fromSender = kind.senderAtA;
    m_ba->fromSender = !kind.senderAtA;
    m_thread = std::thread([this] { carry(); });
}

RelayLine::~RelayLine()
{
    command([this] { m_stop = true; });
    m_thread.join();
    closeFd(m_client);
    closeFd(m_tool);
    closeFd(m_listen);
    closeFd(m_wake);
}

bool RelayLine::isUp() const
{
    if (m_ends == Ends::Tcp)
        return m_port != 0;
    return !m_ptyA->path.isEmpty() && !m_ptyB->path.isEmpty();
}

void RelayLine::command(const std::function<void()> &change)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_changes.push_back(change);
    const quint64 ticket = ++m_asked;
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    if (std::this_thread::get_id() != m_thread.get_id())
        m_applied.wait(lock, [&] { return m_done >= ticket; });
}

int RelayLine::newToolSocket()
{
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return -1;
    ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    command([this, relayEnd = pair[0]] {
        closeFd(m_tool);
        m_tool = relayEnd;
    });
    return pair[1];
}

void RelayLine::toolLeft()
{
    command([this] {
        m_toolThere = false;
        ::tcflush(m_ptyB->slave, TCIFLUSH);
        loseWhatGoesTo(false);
    });
}

void RelayLine::toolArrives()
{
    command([this] {
        m_toolThere = true;
        ::tcflush(m_ptyB->slave, TCIFLUSH);
    });
}

void RelayLine::lay(const LineKind &kind)
{
    command([this, kind] {
        m_kind = kind;
        m_charNs = kind.baud > 0 ? 10'000'000'000LL / kind.baud : 0;
        m_ab->fromSender = kind.senderAtA;
        m_ba->fromSender = !kind.senderAtA;
        m_ab->index = m_ba->index = 0;
    });
}

void RelayLine::drain(bool endA)
{
    command([this, endA] { drainNow(endA); });
}

void RelayLine::setWatch(RelayWatch *watch)
{
    command([this, watch] { m_watch = watch; });
}

void RelayLine::sayToA(const QByteArray &bytes)
{
    command([this, bytes] { sayOnA(bytes); });
}

void RelayLine::playDevice(Device device)
{
    command([this, device] {
        m_device = device;
        m_nextLine = Clock::now();
    });
}

quint64 RelayLine::deviceLines() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_deviceLines;
}

bool RelayLine::idle() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_idle;
}

int RelayLine::spoilt() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_spoilt;
}

int RelayLine::aEnd() const
{
    return m_ends == Ends::Ptys ? m_ptyA->master : m_client;
}

int RelayLine::bEnd() const
{
    return m_ends == Ends::Ptys ? m_ptyB->master : m_tool;
}

void RelayLine::carry()
{
    while (!m_stop) {
        std::vector<std::function<void()>> changes;
        quint64 asked = 0;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            changes.swap(m_changes);
            asked = m_asked;
        }
        for (const auto &change : changes)
            change();
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_done = asked;
            m_idle = m_ab->waiting.empty() && m_ba->waiting.empty() && m_ab->out.isEmpty() &&
                     m_ba->out.isEmpty();
        }
        m_applied.notify_all();
        if (m_stop)
            break;
        const int ends[2] = {aEnd(), bEnd()};
        const Way *intoEnd[2] = {m_ab.get(), m_ba.get()};  // what each end's reading feeds
        const Way *outOfEnd[2] = {m_ba.get(), m_ab.get()}; // what each end is written
        pollfd fds[4] = {{m_wake, POLLIN, 0}, {m_listen, POLLIN, 0}, {-1, 0, 0}, {-1, 0, 0}};
        for (int i = 0; i < 2; ++i) {
            fds[2 + i].fd = ends[i];
            fds[2 + i].events = short((intoEnd[i]->waiting.size() < TakeAhead ? POLLIN : 0) |
                                      (outOfEnd[i]->out.isEmpty() ? 0 : POLLOUT));
        }
        ::poll(fds, 4, pollTimeoutMs());
        quint64 woken = 0;
        [[maybe_unused]] const ssize_t n = ::read(m_wake, &woken, sizeof woken);
        if (fds[1].revents & POLLIN) {
            // The program connects anew (after a Disconnect): its last connection is over.
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client >= 0) {
                // Small writes go at once, as the line paces them.
                const int on = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                closeFd(m_client);
                m_client = client;
            }
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[2 + i].fd >= 0 && (fds[2 + i].revents & (POLLIN | POLLHUP | POLLERR)))
                readFrom(i == 0);
        }
        playOn();
        pump(*m_ab);
        pump(*m_ba);
    }
}

int RelayLine::pollTimeoutMs() const
{
    const Clock::time_point now = Clock::now();
    int wait = IdleWaitMs;
    const auto until = [&](Clock::time_point at) {
        const qint64 ms = std::chrono::ceil<std::chrono::milliseconds>(at - now).count();
        return int(qBound(qint64(0), ms, qint64(IdleWaitMs)));
    };
    if (canMove(*m_ab) || canMove(*m_ba))
        wait = now < m_holdUntil ? until(m_holdUntil) : (m_charNs > 0 ? 1 : 0);
    if (m_device != Device::Quiet)
        wait = qMin(wait, until(m_nextLine));
    return wait;
}

void RelayLine::readFrom(bool atA)
{
    const int fd = atA ? aEnd() : bEnd();
    Way &way = atA ? *m_ab : *m_ba;
    char bytes[4096];
    const ssize_t n = ::read(fd, bytes, sizeof bytes);
    const Clock::time_point now = Clock::now();
    for (ssize_t i = 0; i < n; ++i)
        way.waiting.push_back({bytes[i], true, false, now});
    // A socket's peer has gone (a pty's never goes: the relay keeps its other side open).
    if (m_ends == Ends::Tcp && (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)))
        closeEnd(atA);
}

void RelayLine::closeEnd(bool atA)
{
    closeFd(atA ? m_client : m_tool);
    loseWhatGoesTo(atA);
}

void RelayLine::loseWhatGoesTo(bool atA)
{
    Way &way = atA ? *m_ba : *m_ab;
    // Only the line's own bytes: a device goes on printing for whoever comes.
    way.out.clear();
    std::erase_if(way.waiting, [](const Way::Byte &byte) { return byte.fromLine; });
}

void RelayLine::pump(Way &way)
{
    while (canMove(way) && Clock::now() >= m_holdUntil) {
        Way::Byte &next = way.waiting.front();
        if (m_charNs > 0) {
            // A byte passes once the line has carried it: one character's time after the last,
            // the line idle (or held) no longer than IdleLine before its character began (on a
            // line whose character outlasts IdleLine, a byte that had to wait would else never
            // go), and never before the byte reached the line. Idle time before then is no credit:
            // a byte that crossed at once would answer a receiver before it has emptied its input
            // behind its own answer.
            const Clock::time_point now = Clock::now();
            const auto charTime = std::chrono::nanoseconds(m_charNs);
            way.lineFree =
                qMax(qMax(way.lineFree, next.taken), qMax(now - IdleLine - charTime, m_holdUntil));
            if (way.lineFree + charTime > now)
                break;
            way.lineFree += charTime;
        }
        if (next.fromLine && m_watch && !next.asked) {
            next.asked = true;
            const int holdMs = m_watch->beforeByte(way.fromSender, next.value);
            // A hold: the byte goes at the line's pace once it is over. (A watch that only
            // looked must not restart the line's clock: every byte would wait for the next wake.)
            if (holdMs > 0)
                m_holdUntil = Clock::now() + std::chrono::milliseconds(holdMs);
            continue;
        }
        const Way::Byte byte = next;
        way.waiting.pop_front();
        deliver(way, byte.value, byte.fromLine);
    }
    writeOut(way, way.towardA);
}

void RelayLine::deliver(Way &way, char byte, bool fromLine)
{
    if (!fromLine) {
        way.out.append(byte);
        return;
    }
    int bit = 0;
    const Fate fate = fateOf(m_kind, way.fromSender, way.index++, bit);
    switch (fate) {
    case Fate::Passes:
        way.out.append(byte);
        break;
    case Fate::Dropped:
        break;
    case Fate::Doubled:
        way.out.append(byte).append(byte);
        break;
    case Fate::Flipped:
        way.out.append(char(byte ^ (1 << bit)));
        break;
    }
    if (fate != Fate::Passes) {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_spoilt;
    }
    if (m_watch)
        m_watch->passed(way.fromSender, byte, fate == Fate::Passes || fate == Fate::Doubled);
}

void RelayLine::writeOut(Way &way, bool towardA)
{
    const int fd = towardA ? aEnd() : (m_toolThere ? bEnd() : -1);
    if (fd < 0) {
        // Nobody at that end: what the line carries there is lost, as on a serial server's
        // port with no client.
        way.out.clear();
        return;
    }
    while (!way.out.isEmpty()) {
        const ssize_t n =
            m_ends == Ends::Tcp
                ? ::send(fd, way.out.constData(), size_t(way.out.size()), MSG_NOSIGNAL)
                : ::write(fd, way.out.constData(), size_t(way.out.size()));
        if (n > 0) {
            way.out.remove(0, n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (m_ends == Ends::Tcp)
            closeEnd(towardA);
        way.out.clear();
    }
}

void RelayLine::sayOnA(const QByteArray &bytes)
{
    const Clock::time_point now = Clock::now();
    for (const char byte : bytes)
        m_ba->waiting.push_back({byte, false, true, now});
}

void RelayLine::playOn()
{
    if (m_device == Device::Quiet)
        return;
    const bool streams = m_device == Device::Streams;
    while (streams ? m_ba->waiting.size() < StreamAhead : Clock::now() >= m_nextLine) {
        quint64 number = 0;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            number = ++m_deviceLines;
        }
        QByteArray line = "device line " + QByteArray::number(number);
        if (streams)
            line += ' ' + QByteArray(56, char('a' + number % 26));
        sayOnA(line + "\r\n");
        m_nextLine = qMax(m_nextLine + std::chrono::milliseconds(DevicePrintMs), Clock::now());
    }
}

void RelayLine::drainNow(bool endA)
{
    for (Way *way : {m_ab.get(), m_ba.get()}) {
        way->waiting.clear();
        way->out.clear();
    }
    drainDescriptor(aEnd());
    drainDescriptor(bEnd());
    // What waits for the programs on the far sides of the ptys.
    if (m_ends == Ends::Ptys) {
        for (const RawPty *pty : {m_ptyA.get(), m_ptyB.get()}) {
            if (pty == m_ptyA.get() && !endA)
                continue;
            drainDescriptor(pty->slave);
        }
    }
}
