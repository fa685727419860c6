// How the real program ends: on SIGTERM, and when the documents it was started with all fail.
#include "LoopbackServer.h"
#include "ProgramRun.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The dialogs of the log but the start-up's warning of a machine without serial ports.
QList<QJsonObject> dialogLines(const QString &log)
{
    QList<QJsonObject> lines;
    for (const QString &line : log.split('\n', Qt::SkipEmptyParts)) {
        const QJsonObject dialog = QJsonDocument::fromJson(line.toUtf8()).object();
        if (dialog.value("message").toString() != "No Serial Ports found.")
            lines.append(dialog);
    }
    return lines;
}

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

TEST(ProgramQuit, StartDocumentsThatAllFailAreReportedAndThenTheProgramEnds)
{
    ASSERT_TRUE(QFileInfo::exists(ProgramRun::programPath()));
    struct Case
    {
        const char *name;
        QByteArray bytes; // empty name: the file is not made
        QString message;
        QString explanationEnd;
    };
    const QList<Case> cases = {
        {"gone.BrenvaleSettings", {}, "Error opening settings file.", " does not exist."},
        {"notes.txt", "BaudRate = 300\n", "Error opening settings file.",
         " is not a settings or session file."},
        {"empty.BrenvaleSession", "", "The session could not be loaded.", "empty.BrenvaleSession"},
        {"binary.BrenvaleSession",
         QByteArray("\x7f"
                    "ELF\x02\x01\0\0\0\t\x01",
                    11),
         "The session could not be loaded.", "binary.BrenvaleSession"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString config = configWithPreferences(dir);
        const QString document = dir.filePath(c.name);
        if (!c.bytes.isNull())
            TestFiles::write(document, c.bytes);
        ProgramRun run(config);
        ASSERT_TRUE(run.start({document}));
        ASSERT_TRUE(run.waitForExit(30000)) << c.name;
        const QList<QJsonObject> shown = dialogLines(run.dialogs());
        ASSERT_EQ(shown.size(), 1) << c.name << run.dialogs().toStdString();
        const QString text = shown.at(0).value("message").toString() + "\n" +
                             shown.at(0).value("explanation").toString();
        EXPECT_TRUE(text.startsWith(c.message)) << c.name << qPrintable(text);
        EXPECT_TRUE(text.endsWith(c.explanationEnd)) << c.name << qPrintable(text);
        EXPECT_TRUE(
            TestFiles::read(config + "/Brenvale/Brenvale_Prefs.plist").contains("<key>Version"))
            << c.name;
    }
}
