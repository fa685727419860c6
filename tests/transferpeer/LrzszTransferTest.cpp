// Our transfers against the real lrzsz tools, over a pty pair and over TCP.
#include "FileBytes.h"
#include "FreePort.h"
#include "LrzszProcess.h"
#include "PaddedCopy.h"
#include "PtyPair.h"
#include "QtPrinters.h"
#include "TransferReports.h"

#include "connection/DataConnection.h"
#include "transfer/multiModem.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

enum class Line { Pty, Tcp };

// rx leaves right after its answer to EOT, and here it sits on the pty's master: its exit hangs
// our side up, which throws away what we had not read by then. On a loaded machine the answer
// may so never come, and the send ends unconfirmed (a failure that says so) after sending EOT
// again; never a success otherwise.
::testing::AssertionResult successOrEndUnconfirmed(const multiModem &transfer)
{
    if (transfer.Status > 0 ||
        (transfer.Status == ModemState::Failed &&
         transfer.Log.constLast().startsWith("send: sent, the end not confirmed")))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << transfer.Log.join('\n').toStdString();
}

// Our end of the line and the lrzsz tool on the other end.
class LrzszTransfer : public ::testing::TestWithParam<Line>
{
protected:
    void SetUp() override
    {
        DataConnection::setPingRunner([](const QStringList &, int) { return QString(); });
        ASSERT_TRUE(peerDir.isValid() && ourDir.isValid());
    }
    void TearDown() override { DataConnection::setPingRunner({}); }

    // Starts the tool, then opens our end: the pty's slave, or a TCP server it connects to.
    void startPeer(const QString &program, const QStringList &arguments)
    {
        peer = std::make_unique<LrzszProcess>();
        if (GetParam() == Line::Pty) {
            ASSERT_TRUE(pty.isValid());
            if (!keepLeftovers)
                drainMaster();
            if (connection.isOpen()) { // the line stays as the last transfer left it
                ASSERT_TRUE(peer->startOnFd(program, arguments, peerDir.path(), pty.masterFd()));
                return;
            }
            connection.setDevice(pty.slavePath());
            connection.setBaudRate(115200);
            ASSERT_TRUE(connection.Connect());
            ASSERT_TRUE(peer->startOnFd(program, arguments, peerDir.path(), pty.masterFd()));
            return;
        }
        const quint16 port = freePort();
        connection.setConnectionType(DataConnection::TCP);
        connection.setTCPisServer(true);
        connection.setTCPListenAddress(QHostAddress::LocalHost);
        connection.setTCPPort(port);
        ASSERT_TRUE(connection.Connect());
        ASSERT_TRUE(peer->startOverTcp(program, arguments, peerDir.path(), port));
        ASSERT_TRUE(QTest::qWaitFor([&] { return connection.TCPisConnected(); }, 5000));
    }

    // What an earlier tool left unread on the pty (our CAN bytes after it left, say) would
    // reach the next one: the device side starts afresh.
    void drainMaster()
    {
        char buffer[4096];
        pollfd p{pty.masterFd(), POLLIN, 0};
        while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) &&
               ::read(pty.masterFd(), buffer, sizeof buffer) > 0) {
        }
    }

    multiModem &ours(int mode, int retries = 5, int timeoutSeconds = 5)
    {
        // What came since the last transfer is the window's to show, not the next one's.
        connection.ReadAll();
        transfer = std::make_unique<multiModem>(&connection, mode, retries, timeoutSeconds);
        return *transfer;
    }

    // Raises our Cancel once count blocks have gone, as a user's Cancel does from the progress.
    void cancelAfter(multiModem &t, int count)
    {
        QObject::connect(&t, &multiModem::userInterfaceUpdate, &t,
                         [&t, count](const QList<QVariantMap> &batch) {
                             if (TransferReports::blocksIn(batch) >= count)
                                 t.cancel();
                         });
    }

    // Lets both ends run until ours has ended and the tool has exited.
    ::testing::AssertionResult finish(int timeoutMs = 60000)
    {
        if (QTest::qWaitFor([&] { return !transfer->isRunning() && !peer->running(); }, timeoutMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "ours " << (transfer->isRunning() ? "running" : "ended") << " (status "
               << transfer->Status << "), the tool " << (peer->running() ? "running" : "ended")
               << ": " << peer->errors().toStdString() << "\n"
               << transfer->Log.join('\n').toStdString();
    }

    QString peerFile(const QString &name) const { return peerDir.filePath(name); }
    QString ourFile(const QString &name) const { return ourDir.filePath(name); }

    QTemporaryDir peerDir;
    QTemporaryDir ourDir;
    // What one transfer leaves on the pty reaches the next tool, as on a device's line.
    bool keepLeftovers = false;
    PtyPair pty;
    DataConnection connection;
    std::unique_ptr<LrzszProcess> peer;
    std::unique_ptr<multiModem> transfer;
};

TEST_P(LrzszTransfer, OurXmodemSendsToRx)
{
    struct Case
    {
        int mode;
        QStringList options;
    };
    const QByteArray data = FileBytes::random(3000, 1);
    const QString source = FileBytes::write(ourFile("source.bin"), data);
    for (const Case &c : {Case{1, {}}, Case{2, {"-c"}}, Case{3, {"-c"}}}) {
        SCOPED_TRACE(c.mode);
        SetUp();
        startPeer("rx", c.options + QStringList{"-b", "-q", "out.bin"});
        transfer = std::make_unique<multiModem>(&connection, c.mode, 1, 2);
        transfer->Send({source});
        ASSERT_TRUE(finish()) << peer->errors().toStdString();
        EXPECT_TRUE(successOrEndUnconfirmed(*transfer));
        EXPECT_EQ(peer->exitCode(), 0);
        EXPECT_TRUE(paddedCopy(FileBytes::read(peerFile("out.bin")), data));
        connection.Close();
        QFile::remove(peerFile("out.bin"));
    }
}

TEST_P(LrzszTransfer, OurYmodemBatchGoesToRb)
{
    const QByteArray blank = FileBytes::random(2000, 2),
                     big = FileBytes::random(300 * 1024 + 17, 3);
    startPeer("rb", {"-b", "-q"});
    ours(ModemState::YMODEM)
        .Send({FileBytes::write(ourFile("my file.txt"), blank),
               FileBytes::write(ourFile("big.bin"), big),
               FileBytes::write(ourFile("empty"), QByteArray())});
    ASSERT_TRUE(finish(120000)) << peer->errors().toStdString()
                                << transfer->Log.join('\n').toStdString();
    EXPECT_EQ(transfer->Status, 3) << transfer->Log.join('\n').toStdString();
    EXPECT_EQ(peer->exitCode(), 0);
    // The header block writes a blank as "~".
    EXPECT_EQ(FileBytes::read(peerFile("my~file.txt")), blank);
    EXPECT_EQ(FileBytes::read(peerFile("big.bin")), big);
    EXPECT_EQ(FileBytes::read(peerFile("empty")), QByteArray());
}

TEST_P(LrzszTransfer, WeReceiveFromSx)
{
    struct Case
    {
        int mode;
        QStringList options;
    };
    const QByteArray data = FileBytes::random(2500, 4);
    FileBytes::write(peerFile("x.bin"), data);
    for (const Case &c : {Case{1, {}}, Case{2, {}}, Case{3, {"-k"}}}) {
        SCOPED_TRACE(c.mode);
        startPeer("sx", c.options + QStringList{"-b", "-q", "x.bin"});
        ours(c.mode).Receive(ourFile("x.bin"));
        ASSERT_TRUE(finish()) << peer->errors().toStdString();
        EXPECT_GT(transfer->Status, 0) << transfer->Log.join('\n').toStdString();
        EXPECT_EQ(peer->exitCode(), 0);
        EXPECT_TRUE(paddedCopy(FileBytes::read(ourFile("x.bin")), data));
        connection.Close();
    }
}

TEST_P(LrzszTransfer, WeReceiveABatchFromSb)
{
    const QByteArray a = FileBytes::random(5000, 5), b = FileBytes::random(1, 6);
    FileBytes::write(peerFile("a.bin"), a);
    FileBytes::write(peerFile("b.bin"), b);
    for (const QStringList &options : {QStringList{}, QStringList{"-k"}}) {
        SCOPED_TRACE(options.join(' ').toStdString());
        QTemporaryDir target;
        startPeer("sb", options + QStringList{"-b", "-q", "a.bin", "b.bin"});
        ours(ModemState::YMODEM).Receive(target.path());
        ASSERT_TRUE(finish()) << peer->errors().toStdString();
        EXPECT_EQ(transfer->Status, 2) << transfer->Log.join('\n').toStdString();
        EXPECT_EQ(peer->exitCode(), 0);
        // The announced lengths cut the padding off.
        EXPECT_EQ(FileBytes::read(target.filePath("a.bin")), a);
        EXPECT_EQ(FileBytes::read(target.filePath("b.bin")), b);
        connection.Close();
    }
}

TEST_P(LrzszTransfer, OurCancelEndsTheToolAndTheLineStaysUsable)
{
    // Big enough that the first reports, half a second apart, come while it goes.
    const QString big = FileBytes::write(ourFile("big.bin"), FileBytes::random(16 << 20, 7));
    startPeer("rb", {"-b", "-q"});
    multiModem &send = ours(ModemState::YMODEM);
    // Cancelled as the progress shows, as a user's Cancel would be: the blocks go faster than a
    // wait that looks now and then could catch them midway.
    QObject::connect(&send, &multiModem::userInterfaceUpdate, &send,
                     [&send](const QList<QVariantMap> &batch) {
                         if (TransferReports::blocksIn(batch) >= 5)
                             send.cancel();
                     });
    send.Send({big});
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(send.Cancel); }, 30000));
    ASSERT_TRUE(finish(20000)) << transfer->Log.join('\n').toStdString()
                               << peer->errors().toStdString() << " ours running "
                               << transfer->isRunning() << ", tool running " << peer->running();
    EXPECT_EQ(transfer->Status, ModemState::UserCanceled)
        << transfer->Log.join('\n').toStdString() << peer->errors().toStdString();
    EXPECT_NE(peer->exitCode(), 0); // the tool gave up on our CAN bytes
    EXPECT_TRUE(transfer->Log.contains("Aborting. Sending 8 x CAN"));

    // The next transfer on the same line goes through.
    const QByteArray data = FileBytes::random(700, 8);
    FileBytes::write(peerFile("after.bin"), data);
    connection.Close();
    startPeer("sx", {"-b", "-q", "after.bin"});
    ours(ModemState::XMODEMCRC).Receive(ourFile("after.bin"));
    ASSERT_TRUE(finish());
    EXPECT_GT(transfer->Status, 0) << transfer->Log.join('\n').toStdString();
    EXPECT_TRUE(paddedCopy(FileBytes::read(ourFile("after.bin")), data));
}

TEST_P(LrzszTransfer, TheToolsCancelEndsOursAndTheLineStaysUsable)
{
    // Big enough that the first report, half a second after the start, comes while it goes.
    FileBytes::write(peerFile("big.bin"), FileBytes::random(16 << 20, 9));
    QTemporaryDir target;
    startPeer("sb", {"-b", "-q", "big.bin"});
    // Tight limits: the first request still asks for CRC, which YMODEM needs.
    transfer = std::make_unique<multiModem>(&connection, ModemState::YMODEM, 2, 2);
    const TransferReports reports(*transfer);
    transfer->Receive(target.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.blocks() >= 5; }, 30000))
        << transfer->logLines().join('\n').toStdString();
    QElapsedTimer clock;
    clock.start();
    peer->interrupt();
    ASSERT_TRUE(finish(20000));
    if (GetParam() == Line::Tcp) {
        // The tool's CAN bytes end ours, or, when our acknowledgement reached the server after it
        // had closed, the reset that answers it throws them away unread and ours ends on the
        // closed connection. Either way at once.
        const bool closedFirst = transfer->Status == ModemState::Failed &&
                                 transfer->Log.constLast() == "The connection is not open.";
        EXPECT_TRUE(transfer->Status == 0 || closedFirst) << transfer->Log.join('\n').toStdString();
        EXPECT_LT(clock.elapsed(), 5000);
    } else {
        // On a pty the tool flushes its own CAN bytes away as it leaves: ours ends by its
        // time-outs, or by the CAN bytes when it read them first.
        EXPECT_TRUE(transfer->Status == 0 || transfer->Status == ModemState::Failed);
    }
    // The partial file of the batch is gone; nothing else was written.
    EXPECT_TRUE(QDir(target.path()).entryList(QDir::Files).isEmpty());

    const QByteArray data = FileBytes::random(900, 10);
    FileBytes::write(peerFile("next.bin"), data);
    connection.Close();
    startPeer("sx", {"-b", "-q", "next.bin"});
    ours(ModemState::XMODEMCRC).Receive(ourFile("next.bin"));
    ASSERT_TRUE(finish());
    EXPECT_GT(transfer->Status, 0) << transfer->Log.join('\n').toStdString();
    EXPECT_TRUE(paddedCopy(FileBytes::read(ourFile("next.bin")), data));
}

// rx and rb leave as they give their last answer, which seldom reaches the line, while the line's
// far end stays open as a device's does: the result comes within moments, a success.
TEST_P(LrzszTransfer, TheResultComesSoonAfterTheReceiverLeaves)
{
    struct Case
    {
        int mode;
        QString tool;
        QStringList options;
        QString received;
    };
    const QByteArray data = FileBytes::random(40 * 1024 + 5, 11);
    const QString source = FileBytes::write(ourFile("soon.bin"), data);
    for (const Case &c :
         {Case{ModemState::XMODEM1K, "rx", {"-c", "-b", "-q", "out.bin"}, "out.bin"},
          Case{ModemState::YMODEM, "rb", {"-b", "-q"}, "soon.bin"}}) {
        SCOPED_TRACE(c.tool.toStdString());
        SetUp();
        startPeer(c.tool, c.options);
        ours(c.mode).Send({source});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !peer->running(); }, 60000));
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !transfer->isRunning(); }, 30000));
        // Under four seconds of the protocol's; more only on a loaded machine.
        EXPECT_LT(clock.elapsed(), 6000);
        if (c.mode == ModemState::YMODEM)
            EXPECT_GT(transfer->Status, 0) << transfer->Log.join('\n').toStdString();
        else
            EXPECT_TRUE(successOrEndUnconfirmed(*transfer));
        EXPECT_EQ(peer->exitCode(), 0);
        // rb cuts the padding off by the announced length.
        const QByteArray received = FileBytes::read(peerFile(c.received));
        if (c.mode == ModemState::YMODEM)
            EXPECT_EQ(received, data);
        else
            EXPECT_TRUE(paddedCopy(received, data));
        connection.Close();
        QFile::remove(peerFile(c.received));
    }
}

// A transfer that ends on our side without its own end (a disconnect, its window closing, the
// program quitting) tells the tool with CAN bytes, also when the line closes right after: the
// tool gives up at once instead of asking again for many seconds (on the pty, whose far end
// stays open as a device's does, only the CAN bytes end it).
TEST_P(LrzszTransfer, ATransferEndedOnOurSideTellsTheTool)
{
    // Big enough that the first report, half a second after the start, comes while it goes.
    const QByteArray data = FileBytes::random(16 << 20, 12);
    const QString source = FileBytes::write(ourFile("long.bin"), data);
    FileBytes::write(peerFile("theirs.bin"), data);
    for (const bool weSend : {true, false}) {
        SCOPED_TRACE(weSend ? "send" : "receive");
        SetUp();
        QTemporaryDir target;
        if (weSend) {
            startPeer("rb", {"-b", "-q"});
            ours(ModemState::YMODEM).Send({source});
        } else {
            startPeer("sb", {"-b", "-q", "theirs.bin"});
            ours(ModemState::YMODEM).Receive(target.path());
        }
        const TransferReports reports(*transfer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return reports.blocks() >= 5; }, 30000))
            << transfer->logLines().join('\n').toStdString();
        // As the window does: the transfer first, then the line.
        transfer->abandon();
        connection.Close();
        EXPECT_FALSE(transfer->isRunning());
        EXPECT_EQ(transfer->Status, ModemState::Failed);
        EXPECT_TRUE(transfer->Log.constLast().contains("cancel sequence"))
            << transfer->Log.join('\n').toStdString();
        // The pty's far end stays open: only the CAN bytes end the tool soon.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !peer->running(); }, 8000))
            << transfer->Log.join('\n').toStdString() << peer->errors().toStdString();
        EXPECT_NE(peer->exitCode(), 0);
        EXPECT_TRUE(QDir(target.path()).entryList(QDir::Files).isEmpty());
    }
}

// The user's Cancel ends as a cancel (-10, no failure to report) also when the tool closes the line
// in answer to it, as a tool behind a TCP connection does when it exits.
TEST_P(LrzszTransfer, ACancelStaysACancelWhenThePeerLeavesAtIt)
{
    // Large enough that the cancel, sent on a report five times a second, lands in the middle of
    // the file also on a busy machine (on a quiet one 2 MiB pass in half a second).
    const QByteArray data = FileBytes::random(16 << 20, 14);
    const QString source = FileBytes::write(ourFile("cancel.bin"), data);
    FileBytes::write(peerFile("theirs.bin"), data);
    for (const bool weSend : {true, false}) {
        SCOPED_TRACE(weSend ? "send" : "receive");
        QTemporaryDir target;
        if (weSend)
            startPeer("rb", {"-b", "-q"});
        else
            startPeer("sb", {"-b", "-q", "theirs.bin"});
        multiModem &t = ours(ModemState::YMODEM);
        cancelAfter(t, 5);
        weSend ? t.Send({source}) : t.Receive(target.path());
        ASSERT_TRUE(finish(30000)) << t.Log.join('\n').toStdString();
        EXPECT_EQ(t.Status, ModemState::UserCanceled) << t.Log.join('\n').toStdString();
        EXPECT_NE(peer->exitCode(), 0);
        EXPECT_TRUE(QDir(target.path()).entryList(QDir::Files).isEmpty());
        connection.Close();
    }
}

// Cancel between two files of a batch from sb: the batch ends there, sb is told, the file already
// whole stays and no later one comes.
TEST_P(LrzszTransfer, ACancelBetweenTheFilesOfABatchEndsIt)
{
    for (const char *name : {"a.bin", "b.bin", "c.bin"})
        FileBytes::write(peerFile(name), FileBytes::random(3000, 15));
    QTemporaryDir target;
    startPeer("sb", {"-b", "-q", "a.bin", "b.bin", "c.bin"});
    multiModem &t = ours(ModemState::YMODEM);
    t.Receive(target.path());
    // The first file is whole and named: the batch is between files now.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(target.filePath("a.bin")); }, 30000))
        << t.Log.join('\n').toStdString();
    t.cancel();
    ASSERT_TRUE(finish(30000)) << t.Log.join('\n').toStdString();
    EXPECT_EQ(t.Status, ModemState::UserCanceled) << t.Log.join('\n').toStdString();
    EXPECT_NE(peer->exitCode(), 0) << "sb was not told";
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files), QStringList{"a.bin"});
    EXPECT_EQ(FileBytes::read(target.filePath("a.bin")), FileBytes::random(3000, 15));
}

// A device that prints a few lines before its sender starts, whose first block holds two CAN in a
// row: text and block are noise to skip, never the sender's cancel, in every XMODEM mode.
TEST_P(LrzszTransfer, TextBeforeTheFirstBlockIsNoCancelWhateverTheBlockHolds)
{
    struct Case
    {
        int mode;
        QString options;
    };
    QByteArray data = FileBytes::random(2000, 16);
    data.replace(40, 2, QByteArray(2, char(0x18)));
    FileBytes::write(peerFile("cans.bin"), data);
    for (const Case &c : {Case{ModemState::XMODEM, ""}, Case{ModemState::XMODEMCRC, ""},
                          Case{ModemState::XMODEM1K, "-k"}}) {
        SCOPED_TRACE(c.mode);
        // Our request waits on the line while the device prints, then its sender starts.
        startPeer("sh",
                  {"-c", "printf 'boot 1\\r\\nboot 2\\r\\nboot 3\\r\\nboot 4\\r\\nready\\r\\n'; "
                         "exec sx " +
                             c.options + " -b -q cans.bin"});
        ours(c.mode).Receive(ourFile("in.bin"));
        ASSERT_TRUE(finish()) << transfer->Log.join('\n').toStdString();
        EXPECT_GT(transfer->Status, 0) << transfer->Log.join('\n').toStdString();
        EXPECT_EQ(peer->exitCode(), 0);
        EXPECT_TRUE(paddedCopy(FileBytes::read(ourFile("in.bin")), data));
        connection.Close();
    }
}

// What a cancelled or failed transfer leaves on the line spoils none of the user's next ones: the
// tools run on the device side of one pty, one after the other, and each next transfer starts a
// second after the result, whatever the first left there.
TEST(LrzszAfterAnEnd, TheNextTransferWithEachToolRunsWhole)
{
    enum class End { CancelledSend, CancelledReceive, SenderKilled };
    struct Next
    {
        const char *tool;
        int mode;
        bool weSend;
    };
    const Next nexts[] = {{"sx", ModemState::XMODEM1K, false},
                          {"sb", ModemState::YMODEM, false},
                          {"rx", ModemState::XMODEM1K, true},
                          {"rb", ModemState::YMODEM, true}};
    DataConnection::setPingRunner([](const QStringList &, int) { return QString(); });
    // Big enough that the first report, half a second after the start, comes while it goes.
    const QByteArray big = FileBytes::random(16 << 20, 17);
    const QByteArray small = FileBytes::random(5000, 18);
    for (const End end : {End::CancelledSend, End::CancelledReceive, End::SenderKilled}) {
        for (const Next &next : nexts) {
            SCOPED_TRACE(std::string(next.tool) + " after end " + std::to_string(int(end)));
            QTemporaryDir peerDir, ourDir;
            FileBytes::write(peerDir.filePath("big.bin"), big);
            FileBytes::write(peerDir.filePath("small.bin"), small);
            PtyPair pty;
            DataConnection connection;
            connection.setDevice(pty.slavePath());
            connection.setBaudRate(115200);
            ASSERT_TRUE(connection.Connect());
            // The first transfer, and its end.
            LrzszProcess first;
            const bool firstSends = end == End::CancelledSend;
            QTemporaryDir firstDir; // rb's own: a file of the name there would refuse the send
            ASSERT_TRUE(firstSends
                            ? first.startOnFd("rb", {"-b", "-q"}, firstDir.path(), pty.masterFd())
                            : first.startOnFd("sb", {"-b", "-q", "big.bin"}, peerDir.path(),
                                              pty.masterFd()));
            // Short limits: a receive whose sender was killed fails within seconds.
            auto t = std::make_unique<multiModem>(&connection, ModemState::YMODEM, 3, 2);
            firstSends ? t->Send({FileBytes::write(ourDir.filePath("big.bin"), big)})
                       : t->Receive(ourDir.path());
            const TransferReports reports(*t);
            ASSERT_TRUE(QTest::qWaitFor([&] { return reports.blocks() >= 5; }, 30000))
                << t->logLines().join('\n').toStdString();
            if (end == End::SenderKilled)
                first.kill();
            else
                t->cancel();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !t->isRunning(); }, 60000))
                << t->Log.join('\n').toStdString();
            EXPECT_EQ(t->Status,
                      end == End::SenderKilled ? ModemState::Failed : ModemState::UserCanceled)
                << t->Log.join('\n').toStdString();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !first.running(); }, 10000));
            // A second after the result, the next transfer; what came meanwhile the window
            // would show.
            QTest::qWait(1000);
            connection.ReadAll();
            QTemporaryDir target;
            LrzszProcess tool;
            const QString received =
                next.weSend
                    ? QDir(peerDir.path()).filePath("small.bin")
                    : target.filePath(next.mode == ModemState::YMODEM ? "small.bin" : "in.bin");
            if (next.weSend) {
                QFile::remove(received);
                ASSERT_TRUE(tool.startOnFd(next.tool,
                                           next.mode == ModemState::YMODEM
                                               ? QStringList{"-b", "-q"}
                                               : QStringList{"-b", "-q", "-c", "small.bin"},
                                           peerDir.path(), pty.masterFd()));
            } else {
                ASSERT_TRUE(tool.startOnFd(
                    next.tool,
                    QStringList{"-b", "-q"} +
                        (next.mode == ModemState::YMODEM ? QStringList{} : QStringList{"-k"}) +
                        QStringList{"small.bin"},
                    peerDir.path(), pty.masterFd()));
            }
            t = std::make_unique<multiModem>(&connection, next.mode, 5, 5);
            next.weSend ? t->Send({FileBytes::write(ourDir.filePath("small.bin"), small)})
                        : t->Receive(next.mode == ModemState::YMODEM ? target.path() : received);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !t->isRunning() && !tool.running(); }, 60000))
                << t->Log.join('\n').toStdString() << tool.errors().toStdString();
            EXPECT_EQ(tool.exitCode(), 0)
                << tool.errors().toStdString() << t->Log.join('\n').toStdString();
            const QByteArray got = FileBytes::read(received);
            EXPECT_TRUE(next.mode == ModemState::YMODEM ? got == small : paddedCopy(got, small))
                << t->Log.join('\n').toStdString();
        }
    }
    DataConnection::setPingRunner({});
}

// Joins two ptys' descriptors, the way a line with a noise hit does: the first EOT that goes
// towards the receiver after `lossAfter` bytes is lost on the way. Everything else is carried.
class LossyRelay
{
public:
    LossyRelay(int sender, int receiver, qint64 lossAfter)
        : m_sender(sender)
        , m_receiver(receiver)
        , m_lossAfter(lossAfter)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~LossyRelay()
    {
        const quint64 one = 1;
        (void)!::write(m_stop, &one, sizeof one);
        m_thread.join();
        ::close(m_stop);
    }
    bool lost() const { return m_lost; }

private:
    void run()
    {
        char buffer[8192];
        int ends[2] = {m_sender, m_receiver};
        for (;;) {
            pollfd p[3] = {{ends[0], POLLIN, 0}, {ends[1], POLLIN, 0}, {m_stop, POLLIN, 0}};
            if (::poll(p, 3, -1) < 0 || p[2].revents)
                return;
            for (int from = 0; from < 2; ++from) {
                if (!p[from].revents)
                    continue;
                const ssize_t n = ::read(p[from].fd, buffer, sizeof buffer);
                if (n == 0 || (n < 0 && errno != EAGAIN)) {
                    ends[from] = -1; // that side hung up: watch it no more
                    continue;
                }
                if (n <= 0)
                    continue;
                // An EOT goes out alone, after the last block's answer.
                if (from == 0 && !m_lost && m_carried >= m_lossAfter && n == 1 &&
                    buffer[0] == 0x04) {
                    m_lost = true;
                    continue;
                }
                if (from == 0)
                    m_carried += n;
                writeAll(from == 0 ? m_receiver : m_sender, buffer, n);
            }
        }
    }
    static void writeAll(int fd, const char *data, ssize_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size_t(size));
            if (n > 0) {
                data += n;
                size -= n;
            } else if (n < 0 && errno == EAGAIN) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 100);
            } else {
                return;
            }
        }
    }

    int m_sender, m_receiver;
    qint64 m_lossAfter;
    qint64 m_carried = 0;
    std::atomic<bool> m_lost{false};
    int m_stop = ::eventfd(0, EFD_CLOEXEC);
    std::thread m_thread;
};

// A noise hit that eats our first EOT: it goes again, the receiver keeps the file and the send
// is a success, as with the tools' own senders.
TEST(LrzszBehindALossyLine, AnEotLostOnTheWayGoesAgain)
{
    struct Case
    {
        int mode;
        QString tool;
        QStringList options;
        QString received;
    };
    DataConnection::setPingRunner([](const QStringList &, int) { return QString(); });
    QTemporaryDir ourDir;
    const QByteArray data = FileBytes::random(60 * 1024 + 3, 13);
    const QString source = FileBytes::write(ourDir.filePath("lost.bin"), data);
    for (const Case &c :
         {Case{ModemState::XMODEM1K, "rx", {"-c", "-b", "-q", "out.bin"}, "out.bin"},
          Case{ModemState::YMODEM, "rb", {"-b", "-q"}, "lost.bin"}}) {
        SCOPED_TRACE(c.tool.toStdString());
        QTemporaryDir peerDir;
        PtyPair ourLine, theirLine;
        ASSERT_TRUE(ourLine.isValid() && theirLine.isValid());
        LossyRelay relay(ourLine.masterFd(), theirLine.masterFd(), data.size());
        LrzszProcess peer;
        // The tool on a tty of its own, whose other end stays open after it leaves, as a device's.
        ASSERT_TRUE(peer.startOnFd(c.tool, c.options, peerDir.path(), theirLine.slaveFd()));
        DataConnection connection;
        connection.setDevice(ourLine.slavePath());
        connection.setBaudRate(115200);
        ASSERT_TRUE(connection.Connect());
        multiModem transfer(&connection, c.mode, 5, 5);
        transfer.Send({source});
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !transfer.isRunning() && !peer.running(); }, 60000))
            << transfer.Log.join('\n').toStdString();
        EXPECT_TRUE(relay.lost());
        // rx may throw away its answer to the second EOT as it leaves, before a loaded machine
        // has carried it: the send then says that its end was not confirmed.
        if (c.mode == ModemState::YMODEM)
            EXPECT_GT(transfer.Status, 0) << transfer.Log.join('\n').toStdString();
        else
            EXPECT_TRUE(successOrEndUnconfirmed(transfer));
        // The tool got the second EOT: it ended well, with the file.
        EXPECT_EQ(peer.exitCode(), 0) << peer.errors().toStdString();
        const QByteArray received = FileBytes::read(peerDir.filePath(c.received));
        if (c.mode == ModemState::YMODEM)
            EXPECT_EQ(received, data);
        else
            EXPECT_TRUE(paddedCopy(received, data));
        connection.Close();
    }
    DataConnection::setPingRunner({});
}

INSTANTIATE_TEST_SUITE_P(Lines, LrzszTransfer, ::testing::Values(Line::Pty, Line::Tcp),
                         [](const auto &info) {
                             return info.param == Line::Pty ? std::string("Pty")
                                                            : std::string("Tcp");
                         });

} // namespace
