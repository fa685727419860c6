// The real program on a real display: a window opened on a settings file whose port is a pty
// listed in "ports.ini"; its Send File(s) shortcut sends two files to rb on the pty's other side.
#include "FileBytes.h"
#include "LrzszProcess.h"
#include "ProgramRun.h"
#include "PtyPair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A display of its own for the test; ended with it.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        m_server.start("Xvfb",
                       {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        if (m_server.waitForStarted(5000) && m_server.waitForReadyRead(10000))
            m_name = ":" + QString::fromLatin1(m_server.readLine().trimmed());
    }
    ~VirtualDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
    }
    QString name() const { return m_name; }

    // Runs xdotool on this display; its output, or empty text when it failed.
    QString xdotool(const QStringList &arguments, int timeoutMs = 20000) const
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", m_name);
        tool.setProcessEnvironment(environment);
        tool.start("xdotool", arguments);
        if (!tool.waitForFinished(timeoutMs) || tool.exitCode() != 0)
            return QString();
        return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
    }

private:
    QProcess m_server;
    QString m_name;
};

// Whether process pid holds path open.
bool holdsOpen(qint64 pid, const QString &path)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == path)
            return true;
    }
    return false;
}

TEST(ProgramSendFiles, ShortcutSendsTwoFilesToRb)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty());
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
    const QString window = display.xdotool({"search", "--sync", "--onlyvisible", "--name", "Lab"})
                               .split('\n')
                               .value(0);
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return holdsOpen(program.processId(), pty.slavePath()); }, 20000));
    // rb gives up when no sender comes for a while: it starts once the window is ready.
    LrzszProcess rb;
    ASSERT_TRUE(rb.startOnFd("rb", {"-b", "-q"}, target, pty.masterFd()));
    display.xdotool({"windowfocus", "--sync", window});
    display.xdotool({"key", "--clearmodifiers", "ctrl+alt+shift+t"});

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
