#pragma once

// The lines the program and the tools transfer over: a socat pty pair, as a user makes one to
// try a transfer without hardware, and two pty pairs joined master to master by a relay in the
// bench, which carries bytes at a serial line's speed or spoils some of them as line noise does.
// Each end is a device path that the program or a tool opens.
#include "RawPty.h"
#include "Spawned.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>

namespace ProgramBench {

// How long an end must stay quiet to count as emptied: what a sender still had on its way
// (a relay's slice, socat's buffer) arrives well within it.
constexpr int DrainQuietMs = 150;

// socat makes its ptys and links at once; this is for a machine under load.
constexpr int SocatStartMs = 5000;
// How often the links are looked for meanwhile.
constexpr int SocatLookMs = 10;

// Reads what waits at a descriptor until it has been quiet for DrainQuietMs, and throws it away.
inline void drainDescriptor(int fd)
{
    char bytes[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, DrainQuietMs) > 0 && (p.revents & POLLIN) &&
           ::read(fd, bytes, sizeof bytes) > 0) {
    }
    ::tcflush(fd, TCIFLUSH);
}

// Empties the input of a line's end that no program holds, so that nothing one run left there
// (a sender's repeated end, a late answer) reaches the next.
inline void drainEnd(const QString &end)
{
    const int fd = ::open(QFile::encodeName(end).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return;
    drainDescriptor(fd);
    ::close(fd);
}

// socat joining two fresh ptys, linked as a and b in a folder of its own.
class SocatLine
{
public:
    SocatLine()
        : m_a(m_dir.filePath(QStringLiteral("a")))
        , m_b(m_dir.filePath(QStringLiteral("b")))
        , m_socat(QStringLiteral("socat"),
                  {QStringLiteral("pty,raw,echo=0,link=") + m_a,
                   QStringLiteral("pty,raw,echo=0,link=") + m_b},
                  SpawnSetup{})
    {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(SocatStartMs);
        while (!(QFileInfo::exists(m_a) && QFileInfo::exists(m_b)) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(SocatLookMs));
    }
    bool isUp() const { return QFileInfo::exists(m_a) && QFileInfo::exists(m_b); }
    QString a() const { return m_a; }
    QString b() const { return m_b; }

private:
    QTemporaryDir m_dir;
    QString m_a;
    QString m_b;
    Spawned m_socat;
};

// The relay reads its ends without blocking.
struct Pty : RawPty
{
    Pty()
        : RawPty(true)
    {}
};

// What a wire does to the bytes it carries.
struct WireKind
{
    int baud = 0;      // the line's speed, 8N1; 0: bytes cross at once
    double noise = 0;  // per byte, the chance of a bit flipped, the byte dropped or one added
    quint64 seed = 0;  // the noise's seed
    int direction = 0; // each direction draws its own noise from the same seed
};

// One direction of a line: takes bytes from one master and hands them to the other, no faster
// than the line carries them and spoilt as its kind says, on a thread of its own.
class Wire
{
public:
    Wire(int from, int to, const WireKind &kind)
        : m_from(from)
        , m_to(to)
        , m_charNs(kind.baud > 0 ? 10'000'000'000LL / kind.baud : 0)
        , m_noise(kind.noise)
        , m_random(seeded(kind))
        , m_thread([this] { carry(); })
    {}
    ~Wire()
    {
        m_stop = true;
        m_thread.join();
    }
    int spoilt() const { return m_spoilt; }

private:
    // A paced wire takes a slice at a time so that its bytes arrive as a line delivers them;
    // an unpaced one takes what is there.
    static constexpr int PacedSlice = 64;
    static constexpr int WaitMs = 20; // how long a wait lasts before the stop flag is looked at
    // A master with nothing to read (its slave shut for a moment) is looked at again after this.
    static constexpr int ReadAgainMs = 1;
    // A line that was idle longer than this starts its next character now, not where the last
    // one ended: one slice's lateness is made up, no more.
    static constexpr auto IdleLine = std::chrono::milliseconds(1);
    static constexpr char Cancel = 0x18;

    void carry()
    {
        Clock::time_point lineFree = Clock::now();
        char bytes[4096];
        std::string out;
        long clean = nextClean();
        while (!m_stop) {
            pollfd p{m_from, POLLIN, 0};
            if (::poll(&p, 1, WaitMs) <= 0)
                continue;
            const ssize_t n = ::read(m_from, bytes, m_charNs > 0 ? PacedSlice : sizeof bytes);
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(ReadAgainMs));
                continue;
            }
            out.assign(bytes, size_t(n));
            if (m_noise > 0)
                out = spoil(out, clean);
            if (m_charNs > 0) {
                // A line kept busy goes on where its last character ended; an idle one now.
                const Clock::time_point now = Clock::now();
                if (now - lineFree > IdleLine)
                    lineFree = now;
                lineFree += std::chrono::nanoseconds(qint64(out.size()) * m_charNs);
                std::this_thread::sleep_until(lineFree);
            }
            writeAll(out);
        }
    }
    static std::mt19937_64 seeded(const WireKind &kind)
    {
        std::seed_seq seeds{kind.seed, quint64(kind.direction)};
        return std::mt19937_64(seeds);
    }
    // How many bytes pass untouched before the next spoilt one.
    long nextClean()
    {
        return m_noise > 0 ? std::geometric_distribution<long>(m_noise)(m_random) : 0;
    }
    // A flipped bit, a dropped byte or an added one, each as likely. An added byte is never
    // CAN: two in a row are a cancel that both ends honour, which says nothing about either.
    std::string spoil(const std::string &in, long &clean)
    {
        std::string out;
        for (const char byte : in) {
            if (clean-- > 0) {
                out += byte;
                continue;
            }
            clean = nextClean();
            ++m_spoilt;
            switch (m_random() % 3) {
            case 0:
                out += char(byte ^ (1 << (m_random() % 8)));
                break;
            case 1:
                break;
            default:
                out += byte;
                char added;
                do
                    added = char(m_random() % 256);
                while (added == Cancel);
                out += added;
            }
        }
        return out;
    }
    void writeAll(const std::string &bytes)
    {
        for (size_t done = 0; done < bytes.size() && !m_stop;) {
            const ssize_t w = ::write(m_to, bytes.data() + done, bytes.size() - done);
            if (w > 0) {
                done += size_t(w);
                continue;
            }
            pollfd p{m_to, POLLOUT, 0};
            ::poll(&p, 1, WaitMs);
        }
    }

    const int m_from;
    const int m_to;
    const qint64 m_charNs;
    const double m_noise;
    std::mt19937_64 m_random;
    std::atomic<int> m_spoilt{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Two ptys joined by a wire each way: ends a and b. The wires can be laid anew (another seed)
// while the ends stay, so that the program keeps its port open across runs.
class RelayLine
{
public:
    explicit RelayLine(const WireKind &kind = {}) { lay(kind); }
    QString a() const { return m_a.path; }
    QString b() const { return m_b.path; }
    bool isUp() const { return !m_a.path.isEmpty() && !m_b.path.isEmpty(); }

    // New wires of this kind; what the old ones held, and what waits at the masters, is lost.
    void lay(WireKind kind)
    {
        m_ab.reset();
        m_ba.reset();
        drainDescriptor(m_a.master);
        drainDescriptor(m_b.master);
        kind.direction = 0;
        m_ab = std::make_unique<Wire>(m_a.master, m_b.master, kind);
        kind.direction = 1;
        m_ba = std::make_unique<Wire>(m_b.master, m_a.master, kind);
    }
    // Empties what waits for a program on end b (end a: the program's own, never emptied here).
    void drainB() { drainDescriptor(m_b.slave); }
    void drainA() { drainDescriptor(m_a.slave); }
    int spoilt() const { return m_ab->spoilt() + m_ba->spoilt(); }

private:
    Pty m_a;
    Pty m_b;
    std::unique_ptr<Wire> m_ab;
    std::unique_ptr<Wire> m_ba;
};

} // namespace ProgramBench
