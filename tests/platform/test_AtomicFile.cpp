/*
 * Checks that AtomicFile::write either replaces a file whole or leaves the old one and reports the
 * system's error, and that Platform::makePrivateFolder tightens rights. The tests work on the real
 * file system: each makes a temporary folder, runs the code, then reads back mode bits, contents
 * or the folder listing. Ordinary QString paths and names in raw bytes, passed through
 * LocalPath::fromBytes, are tested apart but held to the same rules. The umask, the file-size
 * limit and the signal setting belong to the whole process, so the helpers that change them put
 * them back.
 */
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/LocalPath.h"

#include "ByteNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Gives only the nine permission bits and follows links. A failed stat gives 0, so a missing file
// fails a comparison with a mode such as 0600.
mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// The mode is set with chmod after closing because open creates the file under the umask: 0666
// would come out as 0644 under a umask of 022. A failed ASSERT_TRUE leaves only this helper, and
// the calling test goes on.
void makeFile(const QString &path, const QByteArray &bytes, mode_t mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

// The mask can only be read by setting it, so it is cleared for a moment and put back at once. A
// file made by another thread between the two calls would be created unmasked.
mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the body under a file-size limit with the program's signal setting.
template<typename Body>
void underFileSizeLimit(rlim_t bytes, Body body)
{
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process when a write passes the limit. Starting from
    // it makes the test depend on ignoreFileSizeSignal: without its effect the run would die here
    // instead of seeing EFBIG.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_DFL);
    AtomicFile::ignoreFileSizeSignal();
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so a process without
    // privileges can raise the soft one again afterwards.
    small.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    body();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
}

} // namespace

TEST(AtomicFile, FilesInAPrivateFolderArePrivate)
{
    QTemporaryDir dir;
    const struct
    {
        mode_t folder;
        bool ownerOnly;
        mode_t expected;
    } cases[] = {{0700, false, 0600}, {0755, true, 0600}, {0755, false, 0666 & ~currentUmask()}};
    for (const auto &c : cases) {
        ::chmod(QFile::encodeName(dir.path()).constData(), c.folder);
        // The folder mode is printed in decimal, so the names are f4480, f4931 and f4930. As they
        // differ, each case creates a new file and has no earlier rights to keep.
        const QString path = dir.filePath(QStringLiteral("f%1%2").arg(c.folder).arg(c.ownerOnly));
        ASSERT_TRUE(AtomicFile::write(path, "data", c.ownerOnly).ok);
        EXPECT_EQ(modeOf(path), c.expected) << std::oct << c.folder << " " << c.ownerOnly;
        EXPECT_EQ(contentOf(path), "data");
    }
}

// A full disk or a file-size limit is reported in the system's words, and the old file stays.
TEST(AtomicFile, FailedWriteGivesTheRealReasonAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs"));
    makeFile(path, "old content", 0600);
    AtomicFile::Result result;
    // 64 KiB against a limit of 4 KiB, so the data cannot fit and the write has to fail.
    underFileSizeLimit(4096, [&] { result = AtomicFile::write(path, QByteArray(64 * 1024, 'x')); });
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorNumber, EFBIG);
    EXPECT_EQ(result.reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(contentOf(path), "old content");
    // A leftover temporary file would show here as a second entry, unless its name began with a
    // dot, since hidden files are not listed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"prefs"});

    const AtomicFile::Result noFolder =
        AtomicFile::write(dir.filePath(QStringLiteral("missing/file")), "x");
    EXPECT_FALSE(noFolder.ok);
    EXPECT_NE(noFolder.errorNumber, 0);
    EXPECT_FALSE(noFolder.reason.isEmpty());
}

// A save renames a new file over the old one: what is no regular file (a FIFO here, a device
// such as /dev/zero for root) must be refused, not replaced, also behind a link.
TEST(AtomicFile, WhatIsNoRegularFileIsNeverReplaced)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(fifo, link));
    // Nobody reads the FIFO, so a write that opened it in blocking mode would hang the test
    // instead of failing it. The third path is the folder itself.
    for (const QString &path : {fifo, link, dir.path()}) {
        const AtomicFile::Result result = AtomicFile::write(path, "settings");
        EXPECT_FALSE(result.ok) << path.toStdString();
        EXPECT_FALSE(result.reason.isEmpty());
    }
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // QDir::System is needed because Qt counts a FIFO as a system file and would otherwise leave
    // it out.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              (QStringList{"fifo", "link"}));
}

TEST(Folders, PrivateFolderIsTightenedWithEveryFileInIt)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Brenvale"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // mkpath leaves this mode to the umask, so it is read beforehand and not assumed.
    const mode_t subMode = modeOf(folder + QStringLiteral("/sub"));
    const QStringList names = {"RecentFiles.ini", "Brenvale_Prefs.plist", ".hidden", "x_Temp"};
    // The dot file matters: a listing without hidden files would pass over it and leave it at
    // 0666.
    for (const QString &name : names)
        makeFile(folder + '/' + name, "x", 0666);
    ASSERT_TRUE(Platform::makePrivateFolder(folder));
    EXPECT_EQ(modeOf(folder), 0700u);
    for (const QString &name : names)
        EXPECT_EQ(modeOf(folder + '/' + name), 0600u) << name.toStdString();
    EXPECT_EQ(modeOf(folder + QStringLiteral("/sub")), subMode); // only files are tightened

    const QString fresh = dir.filePath(QStringLiteral("new/deeper"));
    ASSERT_TRUE(Platform::makePrivateFolder(fresh));
    EXPECT_EQ(modeOf(fresh), 0700u);
    // A regular file stands where a parent folder would be needed, so the call has to report
    // failure.
    makeFile(dir.filePath(QStringLiteral("plain")), "x", 0644);
    EXPECT_FALSE(Platform::makePrivateFolder(dir.filePath(QStringLiteral("plain/below"))));
}

// Qt's save file cannot name a file whose name holds bytes that are no UTF-8: such a file is
// replaced the same way, with the same rights, and nothing is left beside it.
TEST(AtomicFile, ANameInBytesThatAreNoUtf8IsReplacedAsAnyOther)
{
    const ByteNames::TempFolder dir;
    const QByteArray root = dir.path();
    const mode_t umaskMode = 0666 & ~currentUmask();
    const struct
    {
        const char *what;
        mode_t folder;
        mode_t old; // 0: no file yet
        bool ownerOnly;
        mode_t expected;
    } cases[] = {{"replaced, keeping its rights", 0755, 0640, false, 0640},
                 {"new", 0755, 0, false, umaskMode},
                 {"new in a private folder", 0700, 0, false, 0600},
                 {"owner-only", 0755, 0644, true, 0600}};
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray folder = root + '/' + QByteArray::number(index++);
        // mkdir takes the umask off the mode, so chmod sets it again exactly: under a umask of
        // 027, 0755 would have become 0750.
        ASSERT_EQ(::mkdir(folder.constData(), c.folder), 0);
        ::chmod(folder.constData(), c.folder);
        const QByteArray name = folder + '/' + ByteNames::settingsName();
        if (c.old) {
            ASSERT_TRUE(ByteNames::write(name, "old"));
            ::chmod(name.constData(), c.old);
        }
        ASSERT_TRUE(AtomicFile::write(LocalPath::fromBytes(name), "data", c.ownerOnly).ok);
        EXPECT_EQ(ByteNames::read(name), "data");
        struct stat st;
        ASSERT_EQ(::stat(name.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.expected);
        EXPECT_EQ(ByteNames::entries(folder), QList<QByteArray>{ByteNames::settingsName()});
    }
}

TEST(AtomicFile, ANameInBytesThatAreNoUtf8KeepsItsFileWhenTheWriteFailsAndFollowsALink)
{
    const ByteNames::TempFolder dir;
    const QByteArray root = dir.path();
    const QByteArray name = root + '/' + ByteNames::settingsName();
    ASSERT_TRUE(ByteNames::write(name, "old content"));
    AtomicFile::Result result;
    underFileSizeLimit(4096, [&] {
        result = AtomicFile::write(LocalPath::fromBytes(name), QByteArray(64 * 1024, 'x'));
    });
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorNumber, EFBIG);
    EXPECT_EQ(result.reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(ByteNames::read(name), "old content");
    EXPECT_EQ(ByteNames::entries(root), QList<QByteArray>{ByteNames::settingsName()});

    // The byte 0xff occurs in no valid UTF-8 text, so the link's name cannot be decoded either.
    const QByteArray link = root + "/link\xff";
    ASSERT_EQ(::symlink(name.constData(), link.constData()), 0);
    ASSERT_TRUE(AtomicFile::write(LocalPath::fromBytes(link), "new").ok);
    EXPECT_EQ(ByteNames::read(name), "new");
    struct stat st;
    // lstat looks at the link itself; stat would follow it and could not tell whether the link had
    // been replaced by a file.
    ASSERT_EQ(::lstat(link.constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    const QByteArray fifo = root + "/fifo\xff";
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    EXPECT_FALSE(AtomicFile::write(LocalPath::fromBytes(fifo), "settings").ok);
    ASSERT_EQ(::stat(fifo.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // The settings file, the link and the FIFO: none of the writes left anything else behind.
    EXPECT_EQ(ByteNames::entries(root).size(), 3);
}
