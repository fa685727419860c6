// The real program as a TCP client of an lrzsz tool, quit by a signal in the middle of a transfer:
// the tool is told, and leaves at once instead of waiting for a peer that is gone.
#include "FileBytes.h"
#include "LrzszProcess.h"
#include "ProcessMemory.h"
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
#include <memory>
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

// Quits the program with SIGTERM and expects it gone within limitMs.
void expectExitOnSignalWithin(ProgramRun &program, qint64 limitMs)
{
    QElapsedTimer clock;
    clock.start();
    program.sendSignal(SIGTERM);
    EXPECT_TRUE(program.waitForExit(10000));
    EXPECT_LT(clock.elapsed(), limitMs);
    ::testing::Test::RecordProperty("ExitMs", int(clock.elapsed()));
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

// The program with its window "Lab" connected to a TCP peer of the test's own, whose connection
// the test has.
class ProgramWithAPeer : public ::testing::Test
{
protected:
    ~ProgramWithAPeer() override
    {
        if (peer >= 0)
            ::close(peer);
    }
    // Starts the program, its file dialogs answered with files.
    void start(const QString &files)
    {
        ASSERT_TRUE(display.isUp());
        const QString config = dir.filePath("config");
        QDir().mkpath(config + "/Brenvale");
        ASSERT_NE(server.port(), 0);
        program = std::make_unique<ProgramRun>(config);
        program->useDisplay(display.name());
        program->setEnvironment("BRENVALE_TEST_FILES", files);
        ASSERT_TRUE(program->start({labSettings(dir, server.port())}));
        peer = server.take(30000);
        ASSERT_GE(peer, 0);
    }

    XvfbDisplay display;
    QTemporaryDir dir;
    ToolServer server;
    std::unique_ptr<ProgramRun> program;
    int peer = -1;
};

// A peer that floods the line with text while we wait to receive (a device that went on printing
// with no one reading it): the transfer holds no more of it than its buffers take, and the
// program, quit by a signal, tells the peer and exits within its two seconds all the same, as its
// wait for the peer goes by the clock.
TEST_F(ProgramWithAPeer, AFloodingPeerHoldsNoExitBack)
{
    const QString target = dir.filePath("target");
    QDir().mkpath(target);
    ASSERT_NO_FATAL_FAILURE(start(target));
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
    const qint64 residentAtStart = ProcessMemory::statusKb(program->processId(), "VmRSS");
    EXPECT_TRUE(QTest::qWaitFor([&] { return sent > sentAtStart + (16 << 20); }, 30000)) << sent;
#ifndef __SANITIZE_ADDRESS__ // freed memory waits in its quarantine: the peak says nothing of ours
    EXPECT_LT(ProcessMemory::statusKb(program->processId(), "VmHWM") - residentAtStart, 16 * 1024);
#endif
    expectExitOnSignalWithin(*program, 2000);
    stop = true;
    flood.join();
}

// A receiver that takes the header and the first block and then says nothing more (a line that
// died under it): quit by a signal, the program tells it and watches for its answer a moment, but
// does not wait the whole watch for a block's rest on a slow line that a closed window gets.
TEST_F(ProgramWithAPeer, ASilentPeerHoldsNoExitBack)
{
    ASSERT_NO_FATAL_FAILURE(
        start(FileBytes::write(dir.filePath("big.bin"), QByteArray(1 << 20, 'z'))));
    std::atomic<bool> stop{false};
    std::atomic<qint64> heard{0};
    std::thread receiver([&] {
        // "C" for the header (133 bytes), "ACK C" for the first block (1029), then silence.
        const auto say = [&](const char *text) {
            [[maybe_unused]] const ssize_t n = ::send(peer, text, strlen(text), MSG_NOSIGNAL);
        };
        char buffer[65536];
        bool blockAsked = false;
        QElapsedTimer asked;
        while (!stop) {
            // Asks for the header every second, as a receiver does until the send starts.
            if (heard == 0 && (!asked.isValid() || asked.elapsed() >= 1000)) {
                say("C");
                asked.start();
            }
            pollfd p{peer, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            const ssize_t n = ::read(peer, buffer, sizeof buffer);
            if (n <= 0)
                break;
            heard += n;
            if (!blockAsked && heard >= 133) {
                blockAsked = true;
                say("\006C"); // ACK, then the request for the first block
            }
        }
    });
    const QString window = display.waitForWindow("Lab");
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(display.keys(window, {"ctrl+alt+shift+t"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard >= 133 + 1029; }, 30000)) << heard;
    expectExitOnSignalWithin(*program, 3000);
    stop = true;
    receiver.join();
}

} // namespace
