/*
 * Starts the real program in a temporary configuration folder whose files are open to others and
 * whose preferences are larger than the file-size limit. The test checks the modes while the
 * program runs, then quits it and checks that the failed save left the old file alone and was
 * reported.
 */
#include "ProgramRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Gives the permission bits only. A file that cannot be read by stat gives 0, which matches none
// of the expected modes.
mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// The mode is set after writing so that it is exactly 0644 whatever the umask. A failed ASSERT
// leaves only this helper, not the test that called it.
void writeOpen(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), 0644);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Under a file-size limit the save at quit fails with the system's reason instead of the
// signal killing the program; the old preferences stay whole. A folder an older version left
// open to others is made private, with every file in it.
TEST(ProgramFileSafety, QuitUnderAFileSizeLimitKeepsTheOldPreferences)
{
    QTemporaryDir config;
    const QString folder = config.path() + QStringLiteral("/Brenvale");
    ASSERT_TRUE(QDir().mkpath(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    const QString prefs = folder + QStringLiteral("/Brenvale_Prefs.plist");
    // The marker alone is 4000 bytes, above the limit of 3000 set below, so a file of this size
    // cannot be written again under it.
    const QByteArray old = "<key>SkipPortEnumeration</key><string>True</string>\n"
                           "<key>Marker</key><string>" +
                           QByteArray(4000, 'm') + "</string>\n";
    writeOpen(prefs, old);
    writeOpen(folder + QStringLiteral("/RecentFiles.ini"), "");

    ProgramRun run(config.path());
    run.setFileSizeLimit(3000);
    ASSERT_TRUE(run.start({}));
    QElapsedTimer clock;
    clock.start();
    // Waits up to 20 seconds for the first dialog as the sign that startup has come far enough.
    // The modes are read before quitting, so they show the work of the start and not of the save.
    while (run.dialogs().isEmpty() && clock.elapsed() < 20000)
        QThread::msleep(50);
    QThread::msleep(300);
    ASSERT_TRUE(run.running());
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(prefs), 0600u);
    EXPECT_EQ(modeOf(folder + QStringLiteral("/RecentFiles.ini")), 0600u);

    run.quit();
    EXPECT_EQ(run.exitCode(), 0) << "ended by a signal";
    EXPECT_EQ(contentOf(prefs), old);
    const QString dialogs = run.dialogs();
    EXPECT_TRUE(dialogs.contains(QStringLiteral("Error creating preferences file.")))
        << dialogs.toStdString();
    // The expected reason is taken from strerror, because its wording depends on the system.
    EXPECT_TRUE(
        dialogs.contains(QStringLiteral("Error: ") + QString::fromLocal8Bit(std::strerror(EFBIG))))
        << dialogs.toStdString();
    EXPECT_FALSE(dialogs.contains(QStringLiteral("Unknown error")));
    EXPECT_EQ(modeOf(folder + QStringLiteral("/RecentFiles.ini")), 0600u);
}
