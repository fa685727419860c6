// Our YMODEM send to rb behind a serial server (socat listening on TCP, rb on a pty of its own,
// as ser2net gives): the server ends the connection when rb leaves after the batch.
#include "FileBytes.h"
#include "FreePort.h"
#include "QtPrinters.h"

#include "connection/DataConnection.h"
#include "transfer/multiModem.h"

#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Sends the same two-file batch twice, each time to a fresh socat on a new port, and checks the
// result on our side as well as the bytes rb wrote.
TEST(SerialServer, BatchWhoseEveryFileWasAcknowledgedSucceedsWhenThePeerLeaves)
{
    // The runner is static, so it stays replaced for every connection until the last line resets
    // it.
    DataConnection::setPingRunner([](const QStringList &, int) { return QString(); });
    QTemporaryDir peerDir, ourDir;
    // Neither size fills its last block (20000 = 19 * 1024 + 544), so equal contents also show
    // that the padding was cut off.
    const QByteArray one = FileBytes::random(20000, 31), two = FileBytes::random(777, 32);
    const QString a = FileBytes::write(ourDir.filePath("one.bin"), one);
    const QString b = FileBytes::write(ourDir.filePath("two.bin"), two);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const quint16 port = freePort();
        QProcess server;
        server.setWorkingDirectory(peerDir.path());
        // Makes socat the leader of its own process group, so the kill below can go to the group
        // without hitting the test.
        server.setChildProcessModifier([] { ::setpgid(0, 0); });
        server.start("socat", {QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port),
                               "EXEC:'rb -b',pty,raw,echo=0"});
        ASSERT_TRUE(server.waitForStarted(5000));
        DataConnection connection;
        connection.setConnectionType(DataConnection::TCP);
        connection.setTCPisServer(false);
        connection.setTCPAddress("127.0.0.1");
        connection.setTCPPort(port);
        // socat may not listen yet: each failed check calls Connect again and yields false, so
        // only a later check can succeed.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return connection.TCPisConnected() || (connection.Connect(), false); }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return connection.TCPisConnected(); }, 5000));
        multiModem ours(&connection, ModemState::YMODEM, 16, 20);
        ours.Send({a, b});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ours.isRunning(); }, 120000));
        EXPECT_EQ(ours.Status, 2) << ours.Log.join('\n').toStdString();
        EXPECT_EQ(FileBytes::read(peerDir.filePath("one.bin")), one);
        EXPECT_EQ(FileBytes::read(peerDir.filePath("two.bin")), two);
        // processId() is 0 once socat has ended, and kill(0) would signal the test's own group.
        if (server.state() != QProcess::NotRunning) {
            ::kill(-pid_t(server.processId()), SIGKILL);
            server.waitForFinished(5000);
        }
        // rb refuses a file it already has, so the next attempt needs an empty folder.
        QFile::remove(peerDir.filePath("one.bin"));
        QFile::remove(peerDir.filePath("two.bin"));
    }
    DataConnection::setPingRunner({});
}

} // namespace
