// The real program on a real display: a window opened on a settings file whose port is a pty
// listed in "ports.ini"; its Send File(s) shortcut sends two files to rb on the pty's other side.
#include "FileBytes.h"
#include "LrzszProcess.h"
#include "ProgramRun.h"
#include "PtyPair.h"
#include "XvfbDisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(ProgramSendFiles, ShortcutSendsTwoFilesToRb)
{
    XvfbDisplay display;
    ASSERT_TRUE(display.isUp());
    PtyPair pty;
    ASSERT_TRUE(pty.isValid());
    QTemporaryDir dir;
    const QString config = dir.filePath("config");
    QDir().mkpath(config + "/Brenvale");
    FileBytes::write(config + "/Brenvale/ports.ini", pty.slavePath().toUtf8() + "\n");
    const QString settings = dir.filePath("Lab.BrenvaleSettings");
    FileBytes::write(settings,
                     "Port = " + pty.slavePath().toUtf8() +
                         "\nBaudRate = 115200\nAutoConnect = true\nFileXferMode = YMODEM\n");
    const QByteArray first(2000, 'f');
    QByteArray second;
    for (int i = 0; i < 3000; ++i)
        second.append(char(i * 7));
    FileBytes::write(dir.filePath("first.txt"), first);
    FileBytes::write(dir.filePath("second.bin"), second);
    const QString target = dir.filePath("target");
    QDir().mkpath(target);

    ProgramRun program(config);
    program.setEnvironment("QT_QPA_PLATFORM", "xcb");
    program.setEnvironment("DISPLAY", display.name());
    program.setEnvironment("BRENVALE_TEST_FILES",
                           dir.filePath("first.txt") + "|" + dir.filePath("second.bin"));
    ASSERT_TRUE(program.start({settings}));
    const QString window = display.waitForWindow("Lab");
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.holdsOpen(pty.slavePath()); }, 20000));
    // rb gives up when no sender comes for a while: it starts once the window is ready.
    LrzszProcess rb;
    ASSERT_TRUE(rb.startOnFd("rb", {"-b", "-q"}, target, pty.masterFd()));
    ASSERT_TRUE(display.keys(window, {"ctrl+alt+shift+t"}));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !rb.running(); }, 60000))
        << rb.errors().toStdString() << program.dialogs().toStdString();
    EXPECT_EQ(rb.exitCode(), 0) << rb.errors().toStdString() << program.dialogs().toStdString();
    EXPECT_EQ(FileBytes::read(target + "/first.txt"), first);
    EXPECT_EQ(FileBytes::read(target + "/second.bin"), second);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return program.dialogs().contains("2/2 files(s) sent successfully."); }, 30000))
        << program.dialogs().toStdString();
    EXPECT_TRUE(program.dialogs().contains("\"message\":\"Select Transfer Protocol\""));
    EXPECT_TRUE(program.quit());
}

} // namespace
