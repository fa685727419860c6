/*
 * Checks reading and writing settings files on disk, and the helpers that work out titles, file
 * names and folders for them. The disk tests use a temporary folder of their own and put or
 * inspect raw bytes with small helpers, so that an encoding error in reading cannot hide one in
 * writing. The tests of names and paths at the end need no settings files to exist.
 */
#include "core/SettingsMap.h"
#include "core/SettingsReader.h"
#include "core/SettingsWriter.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(SettingsFile, NonAsciiSettingsSurviveARoundTripInUtf8)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Größe ☃.BrenvaleSettings");
    SettingsMap source;
    source.setSettingValue(SettingId::ChartTitle, QStringLiteral("Temperatur °C — 温度"));
    source.setSettingValue(SettingId::CapturePath, dir.path());
    source.appendSettingEntry(SettingId::TxMacro, QStringLiteral("grüß\tMakro ☃"));
    ASSERT_TRUE(SettingsFile::write(path, SettingsWriter::compose(source, false, false)).ok());
    // The degree sign is the bytes C2 B0 in UTF-8. The literal is split because the C after it
    // would be taken as another digit of the hex escape.
    EXPECT_TRUE(contents(path).contains("ChartTitle = Temperatur \xc2\xb0"
                                        "C"));

    const SettingsFile::Result read = SettingsFile::read(path);
    ASSERT_TRUE(read.ok());
    SettingsMap target;
    SettingsReader::apply(read.text, target);
    EXPECT_EQ(target.settingValue(SettingId::ChartTitle),
              source.settingValue(SettingId::ChartTitle));
    EXPECT_EQ(target.settingValue(SettingId::TxMacro).toStringList(),
              QStringList{QStringLiteral("grüß\tMakro ☃")});
}

TEST(SettingsFile, OlderFilesInLatin1AreReadToo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.stc");
    // A lone E9 byte is not valid UTF-8, so the file is taken as Latin-1, where it is é.
    put(path, "ChartTitle = caf\xe9");
    EXPECT_EQ(SettingsFile::read(path).text, QStringLiteral("ChartTitle = café"));
    // The three bytes of a UTF-8 byte order mark must go, or they would become part of the first
    // key's name.
    put(path, "\xef\xbb\xbf"
              "BaudRate = 1200");
    EXPECT_EQ(SettingsFile::read(path).text, "BaudRate = 1200");
}

TEST(SettingsFile, WriteReplacesAtomicallyAndAFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.BrenvaleSettings");
    ASSERT_TRUE(SettingsFile::write(path, "BaudRate = 1200").ok());
    ASSERT_TRUE(SettingsFile::write(path, "BaudRate = 2400").ok());
    EXPECT_EQ(contents(path), "BaudRate = 2400");

    if (geteuid() != 0) { // root writes through a read-only folder
        // The file itself stays writable, but no new file can be made in the folder. The write
        // fails because it needs one there, and the old contents remain.
        ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0500), 0);
        const SettingsFile::Result failed = SettingsFile::write(path, "BaudRate = 9600");
        // Rights come back before the checks, so that the temporary folder can be removed at the
        // end.
        chmod(QFile::encodeName(dir.path()).constData(), 0700);
        EXPECT_FALSE(failed.ok());
        EXPECT_NE(failed.errorNumber, 0);
        EXPECT_EQ(contents(path), "BaudRate = 2400");
    }
    const SettingsFile::Result noFolder = SettingsFile::write(dir.filePath("no/such/x"), "x");
    EXPECT_FALSE(noFolder.ok());
    EXPECT_FALSE(QFile::exists(dir.filePath("no")));
}

TEST(SettingsFile, ReadFailures)
{
    QTemporaryDir dir;
    EXPECT_EQ(SettingsFile::read(dir.filePath("missing")).status, SettingsFile::Status::NotFound);
    EXPECT_EQ(SettingsFile::read(QString()).status, SettingsFile::Status::NotFound);
    EXPECT_EQ(SettingsFile::read(dir.path()).status, SettingsFile::Status::OpenFailed);
    // Opening a pipe for reading normally waits for a writer, and /dev/zero never ends, so both
    // must be refused instead of read.
    const QString fifo = dir.filePath("pipe.BrenvaleSettings");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(SettingsFile::read(fifo).status, SettingsFile::Status::OpenFailed); // no wait
    EXPECT_EQ(SettingsFile::read("/dev/zero").status, SettingsFile::Status::OpenFailed);
}

TEST(SettingsFile, TitlesAndSuggestedNames)
{
    EXPECT_EQ(SettingsFile::windowTitle("Terminal 1 *"), "Terminal 1");
    EXPECT_EQ(SettingsFile::windowTitle("ab*cd"), "abcd");
    struct Case
    {
        const char *title;
        const char *name;
    };
    // The extension is added unless the title already ends in it, in any letter case.
    const Case cases[] = {
        {"Terminal 1*", "Terminal 1.BrenvaleSettings"},
        {"*x*", "x.BrenvaleSettings"},
        {"port.BrenvaleSettings", "port.BrenvaleSettings"},
        {"port.brenvalesettings", "port.brenvalesettings"},
        {"", ".BrenvaleSettings"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SettingsFile::suggestedFileName(c.title), c.name) << c.title;
}

TEST(SettingsFile, TemporaryDocumentsLieDirectlyInThePreferencesFolder)
{
    const QString prefs = "/home/u/.config/Brenvale";
    // The folder must be the direct parent once the path is tidied, and the name need only contain
    // _temp in any letter case. This is wider than the form the session cleanup deletes, which
    // also wants _Temp at the start and digits after it.
    EXPECT_TRUE(SettingsFile::isTempDocument(prefs + "/_Temp123_T.BrenvaleSettings", prefs));
    EXPECT_TRUE(SettingsFile::isTempDocument(prefs + "/my_temp.BrenvaleSettings", prefs));
    EXPECT_TRUE(SettingsFile::isTempDocument(prefs + "/./x_Temp", prefs + "/"));
    EXPECT_FALSE(SettingsFile::isTempDocument(prefs + "/sub/_Temp1_T.BrenvaleSettings", prefs));
    EXPECT_FALSE(SettingsFile::isTempDocument("/tmp/_Temp1_T.BrenvaleSettings", prefs));
    // Paths compare exactly: another letter case is another folder.
    EXPECT_FALSE(SettingsFile::isTempDocument("/home/u/.config/brenvale/_Temp1_T", prefs));
    EXPECT_FALSE(SettingsFile::isTempDocument(prefs + "/plain.BrenvaleSettings", prefs));
}

TEST(SettingsFile, DefaultSettingsComeFromTheProgramFolderFirst)
{
    QTemporaryDir program;
    QTemporaryDir prefs;
    // The folder counts before the extension: both names in the program folder come before either
    // one in the preferences folder. The list is built although none of the files exist.
    EXPECT_EQ(
        SettingsFile::defaultSettingsCandidates(program.path(), prefs.path()),
        QStringList({program.filePath("default.BrenvaleSettings"), program.filePath("default.stc"),
                     prefs.filePath("default.BrenvaleSettings"), prefs.filePath("default.stc")}));
    EXPECT_EQ(SettingsFile::defaultSettingsPath(prefs.path()),
              prefs.filePath("default.BrenvaleSettings"));
}
