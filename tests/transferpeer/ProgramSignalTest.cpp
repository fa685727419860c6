// The real program as a TCP client of an lrzsz tool, quit by a signal in the middle of a transfer:
// the tool is told, and leaves at once instead of waiting for a peer that is gone.
#include "FileBytes.h"
#include "LrzszProcess.h"
#include "ProgramRun.h"
#include "XvfbDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A listening socket on 127.0.0.1 that hands its one connection to a tool, as
// `socat TCP-LISTEN:port EXEC:tool` does.
class ToolServer
{
public:
    ToolServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(m_fd, 1) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~ToolServer() { ::close(m_fd); }
    quint16 port() const { return m_port; }
    // Waits for the client; its connection, or -1.
    int take(int timeoutMs)
    {
        const bool came = QTest::qWaitFor(
            [&] {
                pollfd p{m_fd, POLLIN, 0};
                return ::poll(&p, 1, 0) > 0;
            },
            timeoutMs);
        return came ? ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK) : -1;
    }
    // Waits for the client and starts the tool on its connection.
    bool serve(LrzszProcess &tool, const QString &program, const QStringList &arguments,
               const QString &dir)
    {
        const bool came = QTest::qWaitFor(
            [&] {
                pollfd p{m_fd, POLLIN, 0};
                return ::poll(&p, 1, 0) > 0;
            },
            30000);
        if (!came)
            return false;
        const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        const bool started = client >= 0 && tool.startOnFd(program, arguments, dir, client);
        ::close(client); // the tool holds the connection alone
        return started;
    }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

// The kernel's count of connections closed with unread input, which it resets.
qint64 resetsOnClose()
{
    QFile file("/proc/net/netstat");
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = file.readAll().split('\n');
    const QList<QByteArray> names = lines.value(0).split(' ');
    const QList<QByteArray> values = lines.value(1).split(' ');
    return values.value(names.indexOf("TCPAbortOnClose")).toLongLong();
}

qint64 largestFileIn(const QString &dir)
{
    qint64 largest = 0;
    for (const QFileInfo &info : QDir(dir).entryInfoList(QDir::Files))
        largest = qMax(largest, info.size());
    return largest;
}

// A window "Lab" that connects at start to a TCP peer on this machine; its transfers are YMODEM.
QString labSettings(const QTemporaryDir &dir, quint16 port)
{
    const QString settings = dir.filePath("Lab.BrenvaleSettings");
    FileBytes::write(settings, QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\n"
                                              "FileXferMode = YMODEM\n")
                                   .arg(port)
                                   .toUtf8());
    return settings;
}

TEST(ProgramSignal, ASignalDuringATransferOverTcpTellsThePeer)
{
    XvfbDisplay display;
    ASSERT_TRUE(display.isUp());
    struct Case
    {
        bool weSend;
        int signal;
    };
    for (const Case c :
         {Case{true, SIGTERM}, Case{false, SIGTERM}, Case{true, SIGINT}, Case{false, SIGHUP}}) {
        SCOPED_TRACE(std::string(c.weSend ? "send, " : "receive, ") + strsignal(c.signal));
        QTemporaryDir dir;
        const QString config = dir.filePath("config");
        QDir().mkpath(config + "/Brenvale");
        const QString toolDir = dir.filePath("tool");
        const QString target = dir.filePath("target");
        QDir().mkpath(toolDir);
        QDir().mkpath(target);
        // Far more than goes before the signal.
        const QString big = FileBytes::write((c.weSend ? dir.path() : toolDir) + "/big.bin",
                                             QByteArray(64 << 20, 'z'));
        ToolServer server;
        ASSERT_NE(server.port(), 0);
        const QString settings = labSettings(dir, server.port());
        ProgramRun program(config);
        program.useDisplay(display.name());
        program.setEnvironment("BRENVALE_TEST_FILES", c.weSend ? big : target);
        ASSERT_TRUE(program.start({settings}));
        LrzszProcess tool;
        ASSERT_TRUE(c.weSend ? server.serve(tool, "rb", {"-b", "-q"}, toolDir)
                             : server.serve(tool, "sb", {"-b", "-q", "big.bin"}, toolDir));
        const QString window = display.waitForWindow("Lab");
        ASSERT_FALSE(window.isEmpty());
        ASSERT_TRUE(display.keys(window, {c.weSend ? "ctrl+alt+shift+t" : "ctrl+alt+shift+r"}));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return largestFileIn(c.weSend ? toolDir : target) > 200 * 1024; }, 30000))
            << program.dialogs().toStdString();
        const qint64 resetsBefore = resetsOnClose();
        program.sendSignal(c.signal);
        EXPECT_TRUE(program.waitForExit(10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !tool.running(); }, 5000))
            << "the tool was not told";
        // It left on our cancel, not killed writing into a connection that had gone (SIGPIPE).
        EXPECT_TRUE(tool.exitedNormally());
        EXPECT_NE(tool.exitCode(), 0);
        EXPECT_NE(tool.exitCode(), 128 + SIGPIPE);
        // Our end closed without a reset, which would have thrown our last bytes away.
        EXPECT_EQ(resetsOnClose(), resetsBefore);
        // Nothing of an unfinished receive stays.
        if (!c.weSend) {
            EXPECT_TRUE(QDir(target).entryList(QDir::Files).isEmpty());
        }
    }
}

// The kernel's figure for a process, in kilobytes ("VmHWM": its peak resident size).
qint64 statusKb(qint64 pid, const QByteArray &key)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// A peer that floods the line with text while we wait to receive (a device that went on printing
// with no one reading it): the transfer holds no more of it than its buffers take, and the
// program, quit by a signal, tells the peer and exits within its two seconds all the same, as its
// wait for the peer goes by the clock.
TEST(ProgramSignal, AFloodingPeerHoldsNoExitBack)
{
    XvfbDisplay display;
    ASSERT_TRUE(display.isUp());
    QTemporaryDir dir;
    const QString config = dir.filePath("config");
    QDir().mkpath(config + "/Brenvale");
    const QString target = dir.filePath("target");
    QDir().mkpath(target);
    ToolServer server;
    ASSERT_NE(server.port(), 0);
    const QString settings = labSettings(dir, server.port());
    ProgramRun program(config);
    program.useDisplay(display.name());
    program.setEnvironment("BRENVALE_TEST_FILES", target);
    ASSERT_TRUE(program.start({settings}));
    const int peer = server.take(30000);
    ASSERT_GE(peer, 0);
    std::atomic<bool> stop{false};
    std::atomic<qint64> heard{0};
    std::atomic<qint64> sent{0};
    std::thread flood([&] {
        const QByteArray text = QByteArray(4096, 'f');
        char buffer[65536];
        while (!stop) {
            pollfd p{peer, POLLIN | POLLOUT, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            if (p.revents & POLLIN) {
                const ssize_t n = ::read(peer, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                heard += n;
            }
            if (!(p.revents & POLLOUT))
                continue;
            const ssize_t n = ::send(peer, text.constData(), size_t(text.size()), MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN)
                break;
            sent += qMax<ssize_t>(0, n);
        }
    });
    const QString window = display.waitForWindow("Lab");
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(display.keys(window, {"ctrl+alt+shift+r"}));
    // The receive has begun (its request is out), and the flood goes on for a while.
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard > 0; }, 30000));
    const qint64 sentAtStart = sent;
    const qint64 residentAtStart = statusKb(program.processId(), "VmRSS");
    EXPECT_TRUE(QTest::qWaitFor([&] { return sent > sentAtStart + (16 << 20); }, 30000)) << sent;
#ifndef __SANITIZE_ADDRESS__ // freed memory waits in its quarantine: the peak says nothing of ours
    EXPECT_LT(statusKb(program.processId(), "VmHWM") - residentAtStart, 16 * 1024);
#endif
    QElapsedTimer clock;
    clock.start();
    program.sendSignal(SIGTERM);
    EXPECT_TRUE(program.waitForExit(10000));
    EXPECT_LT(clock.elapsed(), 2000);
    RecordProperty("ExitMs", int(clock.elapsed()));
    stop = true;
    flood.join();
    ::close(peer);
}

} // namespace
