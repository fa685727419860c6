// The real program as a TCP client of a peer that floods junk during a transfer, as fast as the
// program takes it: the junk fails the transfer (or reads as the peer's cancel), and neither the
// transfer's clean-up nor the window that has the line back after it holds more of the flood than
// its buffers take. The rest waits in the peer's socket.
#include "FileBytes.h"
#include "ProcessMemory.h"
#include "ProgramRun.h"
#include "XvfbDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// What the program may hold beyond its size at the transfer's start, at any moment of the flood:
// its buffers take a few megabytes (the socket's read-ahead, the transfer's input, a burst).
constexpr qint64 MemoryBoundKb = 64 * 1024;
// The clean-up after the result (telling the peer, throwing a receive's leftovers away) ends
// within three seconds of it; the flood is watched that long and then until the window has taken
// FloodAfterCleanUp more of it.
constexpr qint64 CleanUpEndsWithinMs = 3000;
constexpr qint64 FloodAfterCleanUp = 32 << 20;

// A listening socket on 127.0.0.1 whose one client gets a pattern written as fast as it takes
// it, from a thread of its own, while what the client says is read and counted.
class FloodingPeer
{
public:
    FloodingPeer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) == 0 &&
            ::listen(m_listener, 1) == 0 &&
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~FloodingPeer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_client >= 0)
            ::close(m_client);
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }
    bool take(int timeoutMs)
    {
        const bool came = QTest::qWaitFor(
            [&] {
                pollfd p{m_listener, POLLIN, 0};
                return ::poll(&p, 1, 0) > 0;
            },
            timeoutMs);
        if (came)
            m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        return m_client >= 0;
    }
    void flood(const QByteArray &pattern)
    {
        m_thread = std::thread([this, pattern] { run(pattern); });
    }
    qint64 sent() const { return m_sent; }
    QByteArray heard() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_heard;
    }

private:
    void run(const QByteArray &pattern)
    {
        // Whole copies in a row, so that every write starts where a copy does.
        QByteArray chunk;
        while (chunk.size() < 64 * 1024)
            chunk += pattern;
        qint64 offset = 0;
        char buffer[4096];
        while (!m_stop) {
            pollfd p{m_client, POLLIN | POLLOUT, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            if (p.revents & POLLIN) {
                const ssize_t n = ::read(m_client, buffer, sizeof buffer);
                if (n <= 0)
                    return;
                std::lock_guard<std::mutex> lock(m_lock);
                m_heard.append(buffer, n);
            }
            if (!(p.revents & POLLOUT))
                continue;
            const ssize_t n = ::send(m_client, chunk.constData() + offset,
                                     size_t(chunk.size() - offset), MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN)
                return;
            offset = (offset + qMax<ssize_t>(0, n)) % chunk.size();
            m_sent += qMax<ssize_t>(0, n);
        }
    }

    int m_listener = -1;
    int m_client = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_sent{0};
    mutable std::mutex m_lock;
    QByteArray m_heard;
};

// A 1-KiB block numbered 1 whose check is wrong, again and again: a receive asks for it again
// until it gives up, a send takes it for noise where a request is due until it gives up.
QByteArray damagedBlocks()
{
    return QByteArray("\x02\x01\xfe") + QByteArray(1024, 'J') + QByteArray("JJ");
}

struct FloodCase
{
    const char *name;
    bool weSend;
    QByteArray pattern;
    const char *result; // the message of the transfer's box
};

void PrintTo(const FloodCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProgramFlood : public testing::TestWithParam<FloodCase>
{
};

TEST_P(ProgramFlood, HoldsNoMoreThanItsBuffers)
{
    const FloodCase &c = GetParam();
    XvfbDisplay display;
    ASSERT_TRUE(display.isUp());
    QTemporaryDir dir;
    const QString config = dir.filePath("config");
    QDir().mkpath(config + "/Brenvale");
    const QString target = dir.filePath("target");
    QDir().mkpath(target);
    const QString sent = FileBytes::write(dir.filePath("sent.bin"), FileBytes::random(4 << 20, 7));
    FloodingPeer peer;
    ASSERT_NE(peer.port(), 0);
    const QString settings = dir.filePath("Lab.BrenvaleSettings");
    FileBytes::write(settings, QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\n"
                                              "FileXferMode = YMODEM\n")
                                   .arg(peer.port())
                                   .toUtf8());
    ProgramRun program(config);
    program.useDisplay(display.name());
    program.setEnvironment("BRENVALE_TEST_FILES", c.weSend ? sent : target);
    ASSERT_TRUE(program.start({settings}));
    ASSERT_TRUE(peer.take(30000));
    const QString window = display.waitForWindow("Lab");
    ASSERT_FALSE(window.isEmpty());

    const qint64 pid = program.processId();
    const qint64 residentAtStart = ProcessMemory::statusKb(pid, "VmRSS");
    qint64 mostResident = residentAtStart;
    const auto watch = [&] {
        mostResident = qMax(mostResident, ProcessMemory::statusKb(pid, "VmRSS"));
    };
    ASSERT_TRUE(display.keys(window, {c.weSend ? "ctrl+alt+shift+t" : "ctrl+alt+shift+r"}));
    peer.flood(c.pattern);
    const auto decided = [&] {
        watch();
        return program.dialogs().contains(QStringLiteral("\"message\":\"%1").arg(c.result));
    };
    ASSERT_TRUE(QTest::qWaitFor(decided, 60000)) << program.dialogs().toStdString();
    QElapsedTimer sinceResult;
    sinceResult.start();
    qint64 sentAfterCleanUp = -1;
    const auto floodedAfterCleanUp = [&] {
        watch();
        if (sentAfterCleanUp < 0 && sinceResult.elapsed() > CleanUpEndsWithinMs)
            sentAfterCleanUp = peer.sent();
        return sentAfterCleanUp >= 0 && peer.sent() - sentAfterCleanUp > FloodAfterCleanUp;
    };
    EXPECT_TRUE(QTest::qWaitFor(floodedAfterCleanUp, 60000)) << peer.sent();
    const qint64 peak = ProcessMemory::statusKb(pid, "VmHWM");
    RecordProperty("ResidentAtStartKb", int(residentAtStart));
    RecordProperty("PeakKb", int(peak));
    RecordProperty("FloodBytes", std::to_string(peer.sent()));
#ifndef __SANITIZE_ADDRESS__ // freed memory waits in its quarantine: the peak says nothing of ours
    EXPECT_LT(peak - residentAtStart, MemoryBoundKb) << peak << " kB at the peak";
    EXPECT_LT(mostResident - residentAtStart, MemoryBoundKb);
    EXPECT_LT(ProcessMemory::statusKb(pid, "VmRSS") - residentAtStart, MemoryBoundKb);
#endif
    // A failure was told to the peer; a peer that cancelled is not told again.
    const bool cancelled = QByteArray(c.result).contains("canceled");
    EXPECT_EQ(peer.heard().contains(QByteArray(8, '\x18')), !cancelled);
}

INSTANTIATE_TEST_SUITE_P(
    Junk, ProgramFlood,
    testing::Values(
        FloodCase{"FailsAReceive", false, damagedBlocks(), "Transmission failed."},
        FloodCase{"FailsASend", true, damagedBlocks(), "Transmission failed."},
        FloodCase{"CancelsAReceive", false, QByteArray(4096, '\x18'), "Transmission canceled."},
        FloodCase{"CancelsASend", true, QByteArray(4096, '\x18'), "Transmission canceled."}),
    [](const testing::TestParamInfo<FloodCase> &info) { return std::string(info.param.name); });

} // namespace
