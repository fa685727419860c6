#include "LoopbackServer.h"
#include "ProgramRun.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace {

// Keeps the event loop turning until every server has seen count clients.
bool waitForClients(const QList<LoopbackServer *> &servers, int count, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    const auto done = [&] {
        return std::all_of(servers.begin(), servers.end(),
                           [count](const LoopbackServer *s) { return s->clientCount() >= count; });
    };
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

QByteArray loopbackSettings(const LoopbackServer &server)
{
    return QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\nConnectionTimeout = 2\n")
        .arg(server.port())
        .toUtf8();
}

} // namespace

TEST(LastSessionRestart, WindowsOpenAtQuitComeBackAtTheNextStart)
{
    ASSERT_TRUE(QFileInfo::exists(ProgramRun::programPath()))
        << ProgramRun::programPath().toStdString();
    QTemporaryDir dir;
    const QString config = dir.filePath("config");
    const QString prefsFolder = TestFiles::restoringPreferences(config);
    LoopbackServer first(false);
    LoopbackServer second(false);
    const QString a = dir.filePath("First.BrenvaleSettings");
    const QString b = dir.filePath("Second.BrenvaleSettings");
    TestFiles::write(a, loopbackSettings(first));
    TestFiles::write(b, loopbackSettings(second));
    const QString lastSession = prefsFolder + "/LastSession.ini";
    const QString backup = prefsFolder + "/LastSession.bak";

    {
        ProgramRun run(config);
        ASSERT_TRUE(run.start({a, b}));
        ASSERT_TRUE(first.waitForClient(30000));
        ASSERT_TRUE(second.waitForClient(30000));
        ASSERT_TRUE(run.quit()) << run.dialogs().toStdString();
    }
    // Both windows were stored with their titles and files, in either order.
    const QStringList stored = TestFiles::read(lastSession).split('\n');
    EXPECT_EQ(stored.size(), 2);
    EXPECT_TRUE(stored.contains("First.BrenvaleSettings\t" + QFileInfo(a).absoluteFilePath()));
    EXPECT_TRUE(stored.contains("Second.BrenvaleSettings\t" + QFileInfo(b).absoluteFilePath()));

    {
        ProgramRun run(config);
        ASSERT_TRUE(run.start({}));
        // The restored windows connect again, each to its own server.
        ASSERT_TRUE(waitForClients({&first, &second}, 2, 30000));
        EXPECT_EQ(first.clientCount(), 2);
        EXPECT_EQ(second.clientCount(), 2);
        // The restore keeps the session as its backup until the next quit.
        EXPECT_FALSE(QFile::exists(lastSession));
        EXPECT_TRUE(QFile::exists(backup));
        ASSERT_TRUE(run.quit()) << run.dialogs().toStdString();
        // No blank window came instead: nothing asked for a serial port.
        EXPECT_FALSE(run.dialogs().contains("No serial port specified."));
    }
    // The second quit stores the same two windows again and drops the backup.
    QStringList again = TestFiles::read(lastSession).split('\n');
    std::sort(again.begin(), again.end());
    QStringList expected = stored;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(again, expected);
    EXPECT_FALSE(QFile::exists(backup));
}

TEST(LastSessionRestart, ANeverSavedWindowComesBackWithItsTitleFromATemporaryFile)
{
    QTemporaryDir dir;
    const QString config = dir.filePath("config");
    const QString prefsFolder = TestFiles::restoringPreferences(config);
    LoopbackServer server(false);
    // The blank window of the start takes the default settings.
    TestFiles::write(prefsFolder + "/default.BrenvaleSettings", loopbackSettings(server));
    const QString lastSession = prefsFolder + "/LastSession.ini";

    {
        ProgramRun run(config);
        ASSERT_TRUE(run.start({}));
        ASSERT_TRUE(waitForClients({&server}, 1, 30000));
        ASSERT_TRUE(run.quit()) << run.dialogs().toStdString();
    }
    const QStringList first = TestFiles::read(lastSession).split('\t');
    ASSERT_EQ(first.size(), 2);
    const QString title = first.at(0);
    EXPECT_FALSE(title.isEmpty());
    EXPECT_EQ(QFileInfo(first.at(1)).absolutePath(), QFileInfo(prefsFolder).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(first.at(1)).fileName().startsWith("_Temp"));
    EXPECT_TRUE(QFile::exists(first.at(1)));

    {
        ProgramRun run(config);
        ASSERT_TRUE(run.start({}));
        ASSERT_TRUE(waitForClients({&server}, 2, 30000));
        ASSERT_TRUE(run.quit()) << run.dialogs().toStdString();
    }
    // Restored under its old title, it is stored again in a new temporary file; the old one is
    // cleaned away.
    const QStringList second = TestFiles::read(lastSession).split('\t');
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second.at(0), title);
    EXPECT_NE(second.at(1), first.at(1));
    EXPECT_TRUE(QFile::exists(second.at(1)));
    EXPECT_FALSE(QFile::exists(first.at(1)));
}
