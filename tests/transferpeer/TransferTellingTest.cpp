// A transfer that ends on our side tells the lrzsz tool at the other end and spoils nothing for the
// next program on the line: when the line closes right after the start, when a file to send cannot
// be opened, when the receiver died mid-send; and the threads that tell the peers of many
// abandoned transfers all end and give their memory back.
#include "FileBytes.h"
#include "LiveWait.h"
#include "LoopbackLine.h"
#include "LrzszProcess.h"
#include "PaddedCopy.h"
#include "PtyPair.h"
#include "QtPrinters.h"

#include "connection/DataConnection.h"
#include "transfer/TransferStatusText.h"
#include "transfer/multiModem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

enum class Line { Pty, Tcp };

const char *nameOf(Line line)
{
    return line == Line::Pty ? "pty" : "TCP";
}

// The tools' own time-outs are ten seconds and more: a tool gone sooner was told.
constexpr int ToldWithinMs = 6000;

bool sendAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// The tool as a device behind a serial server: our TCP connection reaches it through a relay that
// keeps what we sent, and the connection's end never reaches it (a serial line has no such end),
// so that only what we said can end the tool.
class DeviceBehindTcp
{
public:
    DeviceBehindTcp() = default;
    ~DeviceBehindTcp()
    {
        if (m_thread.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(m_stop, &one, sizeof one);
            m_thread.join();
        }
        for (const int fd : {m_device, m_net, m_stop})
            if (fd >= 0)
                ::close(fd);
    }
    DeviceBehindTcp(const DeviceBehindTcp &) = delete;
    DeviceBehindTcp &operator=(const DeviceBehindTcp &) = delete;

    bool start(LrzszProcess &tool, const QString &program, const QStringList &arguments,
               const QString &workDir, quint16 port)
    {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            return false;
        m_device = pair[0];
        m_net = connectToLoopback(port);
        m_stop = ::eventfd(0, EFD_CLOEXEC);
        const bool started =
            m_net >= 0 && m_stop >= 0 && tool.startOnFd(program, arguments, workDir, pair[1]);
        ::close(pair[1]);
        if (started)
            m_thread = std::thread([this] { relay(); });
        return started;
    }

    // What our side sent to the device.
    QByteArray sent() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_sent;
    }

private:
    void relay()
    {
        char buffer[16384];
        bool deviceOpen = true, netOpen = true;
        for (;;) {
            pollfd fds[3] = {{deviceOpen ? m_device : -1, POLLIN, 0},
                             {netOpen ? m_net : -1, POLLIN, 0},
                             {m_stop, POLLIN, 0}};
            if (::poll(fds, 3, -1) < 0 && errno != EINTR)
                return;
            if (fds[2].revents)
                return;
            if (fds[0].revents) {
                const ssize_t n = ::read(m_device, buffer, sizeof buffer);
                if (n > 0 && netOpen)
                    sendAll(m_net, buffer, n);
                // The tool has left: the server hangs up.
                if (n == 0 || (n < 0 && errno != EINTR)) {
                    deviceOpen = false;
                    ::shutdown(m_net, SHUT_WR);
                }
            }
            if (fds[1].revents) {
                const ssize_t n = ::read(m_net, buffer, sizeof buffer);
                if (n > 0) {
                    {
                        std::lock_guard<std::mutex> lock(m_lock);
                        m_sent.append(buffer, n);
                    }
                    if (deviceOpen)
                        sendAll(m_device, buffer, n);
                }
                if (n == 0 || (n < 0 && errno != EINTR))
                    netOpen = false;
            }
        }
    }

    int m_device = -1;
    int m_net = -1;
    int m_stop = -1;
    std::thread m_thread;
    mutable std::mutex m_lock;
    QByteArray m_sent;
};

// Our end of a line and an lrzsz tool at its other end: on the pty's master side, or behind a
// serial server that connects to our TCP server.
class ToolLine
{
public:
    explicit ToolLine(Line kind)
        : kind(kind)
    {}

    ::testing::AssertionResult start(const QString &program, const QStringList &arguments)
    {
        if (!peerDir.isValid())
            return ::testing::AssertionFailure() << "no folder for the tool";
        if (kind == Line::Pty) {
            if (!pty.isValid())
                return ::testing::AssertionFailure() << "no pty";
            connection.setDevice(pty.slavePath());
            connection.setBaudRate(115200);
            if (!connection.Connect())
                return ::testing::AssertionFailure() << "the pty does not open";
            if (!tool.startOnFd(program, arguments, peerDir.path(), pty.masterFd()))
                return ::testing::AssertionFailure() << program.toStdString() << " does not start";
            return ::testing::AssertionSuccess();
        }
        const quint16 port = listenOnLoopback(connection);
        if (port == 0)
            return ::testing::AssertionFailure() << "no listening";
        const bool started = relayed ? device.start(tool, program, arguments, peerDir.path(), port)
                                     : tool.startOverTcp(program, arguments, peerDir.path(), port);
        if (!started)
            return ::testing::AssertionFailure() << program.toStdString() << " does not start";
        if (!waitLive([&] { return connection.TCPisConnected(); }, 5000))
            return ::testing::AssertionFailure() << "the device's server did not connect";
        return ::testing::AssertionSuccess();
    }

    multiModem &ours(int mode, int retries = 5, int timeoutSeconds = 5)
    {
        transfer = std::make_unique<multiModem>(&connection, mode, retries, timeoutSeconds);
        // The last snapshot is the one the window shows its result from.
        QObject::connect(transfer.get(), &multiModem::userInterfaceUpdate, transfer.get(),
                         [this](const QList<QVariantMap> &batch) {
                             for (const QVariantMap &report : batch)
                                 if (report.contains(QStringLiteral("Status")))
                                     lastSnapshot = report;
                         });
        return *transfer;
    }

    // The blocks moved so far, as the newest report says.
    int blocksReported() const
    {
        return lastSnapshot.value(QStringLiteral("TotalPackets")).toInt();
    }

    // Waits until the tool has left: true when it did within timeoutMs.
    bool toolLeaves(int timeoutMs)
    {
        return waitLive([&] { return !tool.running(); }, timeoutMs);
    }

    std::string story()
    {
        return "ours (status " + std::to_string(transfer ? transfer->Status.load() : 0) + "):\n" +
               (transfer ? transfer->logLines().join('\n').toStdString() : std::string()) +
               "\nthe tool " + (tool.running() ? "running" : "ended") + ": " +
               tool.errors().toStdString();
    }

    const Line kind;
    // Over TCP the tool sits behind a serial server that keeps its line open; else it holds the
    // connection itself, and its exit closes it.
    bool relayed = true;
    QTemporaryDir peerDir;
    PtyPair pty;
    DataConnection connection;
    LrzszProcess tool;
    DeviceBehindTcp device;
    std::unique_ptr<multiModem> transfer;
    QVariantMap lastSnapshot;
};

QString statusField(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QString();
    const QRegularExpression line(QStringLiteral("^%1:\\s*(\\d+)").arg(QLatin1String(field)),
                                  QRegularExpression::MultilineOption);
    return line.match(QString::fromLatin1(status.readAll())).captured(1);
}

int threadCount()
{
    return statusField("Threads").toInt();
}

qint64 virtualBytes()
{
    return statusField("VmSize").toLongLong() * 1024;
}

struct Abandoned
{
    const char *tool;
    QStringList arguments;
    int mode;
    bool weSend;
};

// Our transfer ends as its line closes before the tool has said a word: the tool still hears the
// cancel, and leaves long before its own time-outs would end it.
TEST(TransferTelling, APeerNotYetHeardIsToldWhenTheLineCloses)
{
    QTemporaryDir ourDir;
    const QString source =
        FileBytes::write(ourDir.filePath("out.bin"), FileBytes::random(200 * 1024, 40));
    FileBytes::write(ourDir.filePath("theirs.bin"), FileBytes::random(200 * 1024, 41));
    const Abandoned cases[] = {
        {"rb", {"-b"}, ModemState::YMODEM, true},
        {"rx", {"-c", "-b", "in.bin"}, ModemState::XMODEM1K, true},
        {"sb", {"-b", "theirs.bin"}, ModemState::YMODEM, false},
        {"sx", {"-k", "-b", "theirs.bin"}, ModemState::XMODEM1K, false},
    };
    for (const Line kind : {Line::Pty, Line::Tcp}) {
        for (const Abandoned &c : cases) {
            SCOPED_TRACE(std::string(c.tool) + " on " + nameOf(kind));
            ToolLine line(kind);
            QFile::copy(ourDir.filePath("theirs.bin"), line.peerDir.filePath("theirs.bin"));
            ASSERT_TRUE(line.start(c.tool, c.arguments));
            QTemporaryDir target;
            multiModem &t = line.ours(c.mode);
            c.weSend ? t.Send({source})
                     : t.Receive(c.mode == ModemState::YMODEM ? target.path()
                                                              : target.filePath("in.bin"));
            // As a Disconnect does: the transfer first, then the line.
            t.abandon();
            line.connection.Close();
            QElapsedTimer sinceTheEnd;
            sinceTheEnd.start();
            EXPECT_EQ(t.Status, ModemState::Failed) << line.story();
            ASSERT_TRUE(line.toolLeaves(ToldWithinMs))
                << "not told: still there " << ToldWithinMs << " ms after the end\n"
                << line.story();
            EXPECT_NE(line.tool.exitCode(), 0) << line.story();
            EXPECT_TRUE(QDir(target.path()).isEmpty());
            RecordProperty(std::string(c.tool) + "_" + nameOf(kind) + "_ms",
                           int(sinceTheEnd.elapsed()));
        }
    }
}

struct Unopened
{
    const char *tool;
    QStringList arguments;
    int mode;
};

// A file that cannot be opened fails the send at once, with the reason; the tool waiting for it is
// told, and is never told that all went well.
TEST(TransferTelling, AFileThatCannotBeOpenedFailsAtOnceAndTheToolIsTold)
{
    QTemporaryDir ourDir;
    const QString missing = ourDir.filePath("missing.bin");
    const Unopened cases[] = {
        {"rx", {"-c", "-b", "in.bin"}, ModemState::XMODEM1K},
        {"rb", {"-b"}, ModemState::YMODEM},
    };
    for (const Line kind : {Line::Pty, Line::Tcp}) {
        for (const Unopened &c : cases) {
            SCOPED_TRACE(std::string(c.tool) + " on " + nameOf(kind));
            ToolLine line(kind);
            ASSERT_TRUE(line.start(c.tool, c.arguments));
            multiModem &t = line.ours(c.mode);
            QElapsedTimer clock;
            clock.start();
            t.Send({missing});
            ASSERT_TRUE(waitLive([&] { return t.decided(); }, 2000))
                << "no result " << clock.elapsed() << " ms after the start\n"
                << line.story();
            EXPECT_EQ(t.Status, ModemState::Failed);
            ASSERT_TRUE(waitLive([&] { return !t.isRunning(); }, ToldWithinMs)) << line.story();
            const QString why =
                QStringLiteral("send: missing.bin could not be opened: No such file or directory");
            EXPECT_EQ(line.lastSnapshot.value(QStringLiteral("LastMsg")).toString(), why);
            EXPECT_TRUE(TransferStatusText::result(line.lastSnapshot).text.contains(why))
                << TransferStatusText::result(line.lastSnapshot).text.toStdString();
            ASSERT_TRUE(line.toolLeaves(ToldWithinMs))
                << "not told: still there " << ToldWithinMs << " ms after the end\n"
                << line.story();
            EXPECT_NE(line.tool.exitCode(), 0) << line.story();
            EXPECT_TRUE(QDir(line.peerDir.path()).isEmpty())
                << QDir(line.peerDir.path()).entryList(QDir::Files).join(' ').toStdString();
            // Behind the server we see all we said: the cancel sequence, and not a block.
            if (kind == Line::Tcp) {
                const QByteArray sent = line.device.sent();
                EXPECT_GE(sent.count(char(0x18)), 8) << sent.toHex().toStdString();
                EXPECT_EQ(sent.count(char(0x18)) + sent.count('\b'), sent.size())
                    << sent.toHex().toStdString();
            }
        }
    }
}

// A batch ends at the file that cannot be opened: the one before it stays with the receiver, the
// one after it never goes, and neither does the block that would say the batch is through.
TEST(TransferTelling, ABatchEndsAtAFileThatCannotBeOpened)
{
    QTemporaryDir ourDir;
    const QByteArray first = FileBytes::random(3000, 42);
    const QStringList files = {
        FileBytes::write(ourDir.filePath("first.bin"), first), ourDir.filePath("missing.bin"),
        FileBytes::write(ourDir.filePath("third.bin"), FileBytes::random(3000, 43))};
    for (const Line kind : {Line::Pty, Line::Tcp}) {
        SCOPED_TRACE(nameOf(kind));
        ToolLine line(kind);
        ASSERT_TRUE(line.start("rb", {"-b"}));
        multiModem &t = line.ours(ModemState::YMODEM);
        t.Send(files);
        ASSERT_TRUE(waitLive([&] { return !t.isRunning(); }, 30000)) << line.story();
        EXPECT_EQ(t.Status, ModemState::Failed) << line.story();
        EXPECT_TRUE(line.lastSnapshot.value(QStringLiteral("LastMsg"))
                        .toString()
                        .contains("missing.bin could not be opened"))
            << line.story();
        EXPECT_EQ(t.GetSnapshot().value(QStringLiteral("KeptFiles")).toStringList(),
                  QStringList{"first.bin"});
        ASSERT_TRUE(line.toolLeaves(ToldWithinMs))
            << "not told: still there " << ToldWithinMs << " ms after the end\n"
            << line.story();
        EXPECT_NE(line.tool.exitCode(), 0) << line.story();
        EXPECT_EQ(FileBytes::read(line.peerDir.filePath("first.bin")), first);
        EXPECT_EQ(QDir(line.peerDir.path()).entryList(QDir::Files), QStringList{"first.bin"});
        if (kind == Line::Tcp) {
            const QByteArray sent = line.device.sent();
            EXPECT_FALSE(sent.contains("third.bin"));
            // The header block of an empty name ends a batch.
            EXPECT_FALSE(sent.contains(QByteArray::fromHex("0100ff00")) ||
                         sent.contains(QByteArray::fromHex("0200ff00")))
                << "the batch was said to be through";
        }
    }
}

// A receiver killed mid-send: the send gives up within its limits, and the next tool on the line
// gets its file whole. (A pty keeps what its other side has taken in: our copies of the block sit
// in the device side's buffer, beyond our reach; a serial port's own output queue is dropped.)
TEST(TransferTelling, ASendWhoseReceiverDiedSpoilsNotTheNextOne)
{
    QTemporaryDir ourDir;
    const QString big =
        FileBytes::write(ourDir.filePath("big.bin"), FileBytes::random(8 << 20, 44));
    const QByteArray next = FileBytes::random(5000, 45);
    const QString nextFile = FileBytes::write(ourDir.filePath("next.bin"), next);
    ToolLine line(Line::Pty);
    ASSERT_TRUE(line.start("rx", {"-c", "-b", "big.bin"}));
    // Short limits: the send gives up within seconds of the receiver's death.
    multiModem &t = line.ours(ModemState::XMODEM1K, 2, 1);
    t.Send({big});
    ASSERT_TRUE(QTest::qWaitFor([&] { return line.blocksReported() >= 5; }, 10000)) << line.story();
    line.tool.kill();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.isRunning(); }, 30000)) << line.story();
    EXPECT_EQ(t.Status, ModemState::Failed) << line.story();

    const int master = line.pty.masterFd();
    LrzszProcess nextTool;
    ASSERT_TRUE(nextTool.startOnFd("rx", {"-c", "-b", "next.bin"}, line.peerDir.path(), master));
    multiModem &again = line.ours(ModemState::XMODEM1K);
    again.Send({nextFile});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !again.isRunning() && !nextTool.running(); }, 30000))
        << line.story() << nextTool.errors().toStdString();
    // rx leaves right after its answer to EOT: a loaded machine may read that answer too late, and
    // the send then ends unconfirmed, never otherwise.
    EXPECT_TRUE(again.Status > 0 || again.endUnconfirmed) << line.story();
    EXPECT_EQ(nextTool.exitCode(), 0) << nextTool.errors().toStdString();
    EXPECT_TRUE(paddedCopy(FileBytes::read(line.peerDir.filePath("next.bin")), next));
}

// Each abandoned transfer tells its peer on a thread of its own: those threads end, and their
// stacks do not pile up however many transfers are abandoned.
TEST(TransferTelling, TheThreadsThatTellAbandonedPeersAreReclaimed)
{
    QTemporaryDir ourDir;
    // Big enough that the first report, half a second after the start, comes while it goes.
    const QString source =
        FileBytes::write(ourDir.filePath("long.bin"), FileBytes::random(16 << 20, 46));
    const int threadsBefore = threadCount();
    const auto tellersGone = [&] { return threadCount() <= threadsBefore; };
    qint64 afterFew = 0;
    constexpr int Abandons = 30;
    for (int abandoned = 1; abandoned <= Abandons; ++abandoned) {
        ToolLine line(Line::Tcp);
        line.relayed = false;
        ASSERT_TRUE(line.start("rb", {"-b", "-q"}));
        // rb asks for the first file once its line has been quiet for a second, or at once after
        // a byte that it throws away.
        line.connection.Write("\r");
        multiModem &t = line.ours(ModemState::YMODEM);
        t.Send({source});
        ASSERT_TRUE(waitLive([&] { return line.blocksReported() >= 3; }, 10000)) << line.story();
        t.abandon();
        line.connection.Close();
        ASSERT_TRUE(line.toolLeaves(ToldWithinMs)) << line.story();
        if (abandoned == 5) {
            ASSERT_TRUE(waitLive(tellersGone, 5000)) << threadCount() << " threads";
            afterFew = virtualBytes();
        }
    }
    ASSERT_TRUE(waitLive(tellersGone, 5000))
        << threadCount() << " threads, " << threadsBefore << " before";
    EXPECT_EQ(threadCount(), threadsBefore);
    // Each thread's stack is 8 MiB here: the bound is less than three of them.
#ifndef __SANITIZE_ADDRESS__ // its own stacks and quarantine say nothing of ours
    EXPECT_LT(virtualBytes() - afterFew, 24 << 20)
        << (virtualBytes() - afterFew) / 1024 << " KiB more after " << Abandons << " than after 5";
#endif
}

} // namespace
