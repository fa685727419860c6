/*
 * Starts the program with a document on its command line and judges the result from outside, by
 * the connections that reach loopback servers inside the test. The servers are created first,
 * because their port numbers go into the settings files. Those files must be on disk before the
 * program starts.
 */
#include "LoopbackServer.h"
#include "ProgramRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <csignal>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// AutoConnect makes the window connect without a click, which is the only sign these tests look
// for.
QByteArray loopbackSettings(quint16 port)
{
    return QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\nConnectionTimeout = 2\n")
        .arg(port)
        .toUtf8();
}

} // namespace

TEST(ProgramDocuments, SettingsFileOnTheCommandLineConnectsToALoopbackServer)
{
    // Stops at once and prints the expected path when the program is not there, instead of failing
    // later on a start.
    ASSERT_TRUE(QFileInfo::exists(ProgramRun::programPath()))
        << ProgramRun::programPath().toStdString();
    QTemporaryDir dir;
    LoopbackServer server(false);
    const QString file = dir.filePath("Loop.BrenvaleSettings");
    writeFile(file, loopbackSettings(server.port()));
    ProgramRun program(dir.filePath("config"));
    ASSERT_TRUE(program.start({file}));
    EXPECT_TRUE(server.waitForClient(30000));
}

TEST(ProgramDocuments, SessionFileOnTheCommandLineOpensBothWindows)
{
    QTemporaryDir dir;
    LoopbackServer first(false);
    LoopbackServer second(false);
    const QString a = dir.filePath("A.BrenvaleSettings");
    const QString b = dir.filePath("B.BrenvaleSettings");
    writeFile(a, loopbackSettings(first.port()));
    writeFile(b, loopbackSettings(second.port()));
    const QString session = dir.filePath("Two.BrenvaleSession");
    // A session line is a title, a tab and a full path. Each window has its own server, so one
    // window connecting twice could not pass for two.
    writeFile(session, ("A.BrenvaleSettings\t" + a + "\nB.BrenvaleSettings\t" + b).toUtf8());
    ProgramRun program(dir.filePath("config"));
    ASSERT_TRUE(program.start({session}));
    EXPECT_TRUE(first.waitForClient(30000));
    EXPECT_TRUE(second.waitForClient(30000));
}
