// The real program on a private X display, driven with the keyboard as a user drives it.
#include "ProgramRun.h"
#include "TestFiles.h"
#include "XvfbDisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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
