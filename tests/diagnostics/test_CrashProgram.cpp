/*
 * Runs the whole program through ProgramRun, makes it end badly, and checks what it leaves behind:
 * the exit code, the dialogs it logged and the text of crash_report.txt. The fixture's temporary
 * folder holds both the settings files and the configuration folder handed to the program, which
 * is where report() looks. One test crashes the program twice over the same folder, so the second
 * report has to be added after the first. The other ends it with a signal once its dialogs have
 * begun to appear.
 */
#include "ProgramRun.h"

#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// ASSERT_TRUE returns from the function it stands in, so this helper has to return void. A failed
// open ends only the helper; the caller runs on with the failure recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that can't be opened reads as empty text, so a missing report shows up as a failed
// content check in the caller.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A peer on 127.0.0.1 that notices when the program closes its connection.
class Peer : public QObject
{
public:
    Peer()
    {
        // Port 0 lets the system pick a free port; the test reads it back with serverPort() for
        // the settings file.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // The socket is a child of the server, which deletes it, so Peer holds a plain
            // pointer.
            client = server.nextPendingConnection();
            connect(client, &QTcpSocket::disconnected, this, [this] { closed = true; });
        });
    }
    QTcpServer server;
    QTcpSocket *client = nullptr;
    bool closed = false;
};

class CrashProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(ProgramRun::programPath()));
        writeFile(dir.filePath("Null.BrenvaleSettings"), "Port = NULL\nAutoConnect = true\n");
    }

    QString report() const { return readFile(dir.filePath("config/Brenvale/crash_report.txt")); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(CrashProgram, AnUnhandledExceptionRestsTheWindowsReportsAndEndsWithSeventy)
{
    Peer peer;
    writeFile(dir.filePath("Loop.BrenvaleSettings"),
              QString("Port = TCP:127.0.0.1:%1\nAutoConnect = true\nConnectionTimeout = 2\n")
                  .arg(peer.server.serverPort())
                  .toUtf8());
    for (int run = 1; run <= 2; ++run) {
        // Both marks are reset before the start. Otherwise the second run's waits would be met at
        // once by the first run's connection and its closing.
        peer.client = nullptr;
        peer.closed = false;
        ProgramRun program(dir.filePath("config"));
        // Long enough for a slow start (a sanitized build on a loaded machine) to connect first.
        program.setEnvironment("BRENVALE_TEST_CRASH", "8");
        ASSERT_TRUE(program.start(
            {dir.filePath("Null.BrenvaleSettings"), dir.filePath("Loop.BrenvaleSettings")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer.client != nullptr; }, 30000));
        ASSERT_TRUE(program.waitForEnd(60000));
        EXPECT_EQ(program.exitCode(), 70);
        EXPECT_TRUE(QTest::qWaitFor([&] { return peer.closed; }, 5000));
        EXPECT_TRUE(program.dialogs().contains("\"title\":\"Brenvale - Exception\""))
            << program.dialogs().toStdString();
        // The count equals the run number, 1 and then 2, only if the second crash adds to the file
        // instead of replacing it.
        EXPECT_EQ(report().count("Exception Type: "), run);
    }
    const QString text = report();
    // A report ends with two empty lines and the next one starts with "Date: ". The split removes
    // that text between the two, so the loop below checks only lines from inside a report.
    const QStringList reports = text.split("\n\n\nDate: ");
    ASSERT_EQ(reports.size(), 2) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\n\n\n"));
    for (const QString &one : reports) {
        EXPECT_TRUE(one.contains("Exception Type: std::runtime_error\n"));
        EXPECT_TRUE(one.contains("\nApp Name: Brenvale\nApp Version: 2.4.0 (Build 1425)"));
        EXPECT_TRUE(one.contains("\n\nOpen Terminals:\n"));
        // The NULL port and the loopback connection both count as open, which gives two lines per
        // report.
        EXPECT_EQ(one.count("PortOpen = True\n"), 2) << one.toStdString();
        EXPECT_TRUE(one.contains("Port = NULL\n"));
        EXPECT_TRUE(
            one.contains(QString("Port = TCP:127.0.0.1:%1\n").arg(peer.server.serverPort())));
        // The last terminal block's empty line stands before the call stack.
        EXPECT_TRUE(one.contains("\n\nCall Stack:\n"));
    }
}

TEST_F(CrashProgram, AFatalSignalLeavesAShortReport)
{
    ProgramRun program(dir.filePath("config"));
    ASSERT_TRUE(program.start({dir.filePath("Null.BrenvaleSettings")}));
    // The signal waits until the dialog log mentions Preferences, and half a second more, so that
    // it hits a program that is up and not one still starting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.dialogs().contains("Preferences"); }, 30000));
    QTest::qWait(500);
    program.sendSignal(SIGSEGV);
    ASSERT_TRUE(program.waitForEnd(30000));
    EXPECT_EQ(program.exitCode(), -1); // the signal's default action ended it
    const QString text = report();
    EXPECT_TRUE(text.startsWith("Date: ")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nException Type: SIGSEGV\n"));
    EXPECT_TRUE(text.contains("\nApp Name: Brenvale\n"));
    EXPECT_TRUE(text.contains("\nCall Stack:\n"));
    EXPECT_TRUE(text.endsWith("\n\n\n"));
}
