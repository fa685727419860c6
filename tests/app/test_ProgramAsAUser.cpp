// The real program on a private X display, driven with the keyboard as a user drives it.
#include "LoopbackServer.h"
#include "ProgramRun.h"
#include "TestFiles.h"
#include "XvfbDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QThread::msleep(100);
    return done();
}

// A configuration home whose preferences restore the last session and skip the port scan.
QString restoringConfig(const QTemporaryDir &dir)
{
    const QString config = dir.filePath("config");
    const QString folder = TestFiles::restoringPreferences(config);
    // New windows take the null device, so no port question comes between the keys.
    TestFiles::write(folder + "/default.BrenvaleSettings", "Port = NULL\n");
    return config;
}

class ProgramAsAUser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(ProgramRun::programPath()));
        ASSERT_TRUE(display.isUp());
    }

    void startOnDisplay(ProgramRun &run, const QStringList &arguments = {})
    {
        run.useDisplay(display.name());
        ASSERT_TRUE(run.start(arguments));
    }

    XvfbDisplay display;
    QTemporaryDir dir;
};

} // namespace

TEST_F(ProgramAsAUser, OpenConnectQuitAndTheNextStartRestoresAndListsTheFile)
{
    const QString config = restoringConfig(dir);
    const QString prefsFolder = config + "/Brenvale";
    LoopbackServer server(false);
    const QString settings = dir.filePath("Loop.BrenvaleSettings");
    TestFiles::write(settings, QStringLiteral("Port = TCP:127.0.0.1:%1\nBaudRate = 115200\n"
                                              "ConnectionTimeout = 2\n")
                                   .arg(server.port())
                                   .toUtf8());
    {
        ProgramRun run(config);
        run.setEnvironment("BRENVALE_TEST_FILES", settings);
        startOnDisplay(run);
        const QString blank = display.waitForWindow("^Untitled_0$");
        ASSERT_FALSE(blank.isEmpty());
        ASSERT_TRUE(display.keys(blank, {"ctrl+shift+o"})); // File > Open...
        const QString loop = display.waitForWindow("^Loop\\.BrenvaleSettings$");
        ASSERT_FALSE(loop.isEmpty()) << run.dialogs().toStdString();
        // The untouched blank window gave way to the file.
        EXPECT_TRUE(waitUntil([&] { return !display.hasWindow("^Untitled_0$"); }, 10000));
        ASSERT_TRUE(display.keys(loop, {"ctrl+shift+k"})); // Connection > Connect
        ASSERT_TRUE(server.waitForClient(20000));
        ASSERT_TRUE(display.keys(loop, {"ctrl+shift+q"})); // File > Quit
        // The open connection's question is answered with its default, Close.
        ASSERT_TRUE(run.waitForExit()) << run.dialogs().toStdString();
        EXPECT_TRUE(run.dialogs().contains("The connection is still open."));
    }
    EXPECT_TRUE(
        TestFiles::read(prefsFolder + "/Brenvale_Prefs.plist").contains("<key>Version</key>"));
    EXPECT_EQ(TestFiles::read(prefsFolder + "/LastSession.ini"),
              "Loop.BrenvaleSettings\t" + QFileInfo(settings).absoluteFilePath());
    EXPECT_EQ(TestFiles::read(prefsFolder + "/RecentFiles.ini"),
              QFileInfo(settings).absoluteFilePath());

    ProgramRun again(config);
    startOnDisplay(again);
    const QString restored = display.waitForWindow("^Loop\\.BrenvaleSettings$");
    ASSERT_FALSE(restored.isEmpty()) << again.dialogs().toStdString();
    EXPECT_FALSE(display.hasWindow("^Untitled_"));
    // Open Recent lists the file: with its window closed and a new one in front, the first
    // entry of File > Open Recent opens it again.
    ASSERT_TRUE(display.keys(restored, {"ctrl+shift+n"}));
    const QString fresh = display.waitForWindow("^Untitled_");
    ASSERT_FALSE(fresh.isEmpty());
    ASSERT_TRUE(display.keys(restored, {"ctrl+shift+w"}));
    ASSERT_TRUE(waitUntil([&] { return !display.hasWindow("^Loop\\.BrenvaleSettings$"); }, 10000));
    ASSERT_TRUE(display.keys(fresh, {"alt+f", "r", "Return"}));
    EXPECT_FALSE(display.waitForWindow("^Loop\\.BrenvaleSettings$").isEmpty())
        << again.dialogs().toStdString();
    EXPECT_TRUE(again.quit());
}

TEST_F(ProgramAsAUser, ClosingTheLastWindowQuitsAndWritesThePreferences)
{
    const QString config = restoringConfig(dir);
    const QString prefs = config + "/Brenvale/Brenvale_Prefs.plist";
    ProgramRun run(config);
    startOnDisplay(run);
    const QString window = display.waitForWindow("^Untitled_0$");
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(display.keys(window, {"ctrl+shift+w"})); // File > Close Window
    ASSERT_TRUE(run.waitForExit(20000)) << run.dialogs().toStdString();
    EXPECT_TRUE(TestFiles::read(prefs).contains("<key>Version</key>"));
    EXPECT_TRUE(QFile::exists(config + "/Brenvale/RecentFiles.ini"));
}
