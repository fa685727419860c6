// The real program as a TCP client of an lrzsz tool, quit by a signal in the middle of a transfer:
// the tool is told, and leaves at once instead of waiting for a peer that is gone.
#include "FileBytes.h"
#include "LrzszProcess.h"
#include "ProgramRun.h"
#include "XvfbDisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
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
        const QString settings = dir.filePath("Lab.BrenvaleSettings");
        FileBytes::write(settings, QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\n"
                                                  "FileXferMode = YMODEM\n")
                                       .arg(server.port())
                                       .toUtf8());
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

} // namespace
