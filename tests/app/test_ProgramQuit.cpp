// How the real program ends on SIGTERM.
#include "LoopbackServer.h"
#include "ProgramRun.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString configWithPreferences(const QTemporaryDir &dir)
{
    const QString config = dir.filePath("config");
    TestFiles::restoringPreferences(config);
    return config;
}

} // namespace

TEST(ProgramQuit, SigtermWithAnOpenConnectionQuitsAtOnceWithoutAsking)
{
    ASSERT_TRUE(QFileInfo::exists(ProgramRun::programPath()));
    QTemporaryDir dir;
    const QString config = configWithPreferences(dir);
    LoopbackServer server(false);
    const QString settings = dir.filePath("Live.BrenvaleSettings");
    TestFiles::write(settings, QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\n")
                                   .arg(server.port())
                                   .toUtf8());
    ProgramRun run(config);
    ASSERT_TRUE(run.start({settings}));
    ASSERT_TRUE(server.waitForClient(30000));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(run.quit());
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_FALSE(run.dialogs().contains("The connection is still open"))
        << run.dialogs().toStdString();
    // Quit's own work was done: the last session and the preferences are written.
    EXPECT_EQ(TestFiles::read(config + "/Brenvale/LastSession.ini"),
              "Live.BrenvaleSettings\t" + QFileInfo(settings).absoluteFilePath());
    EXPECT_TRUE(
        TestFiles::read(config + "/Brenvale/Brenvale_Prefs.plist").contains("<key>Version</key>"));
}
