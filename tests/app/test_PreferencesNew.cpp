/*
 * Pins down how PreferencesNew keeps keys and values in memory, writes them to a property-list
 * file and reads them back. The fixture gives each test a temporary configuration home, a log of
 * the dialogs and a store, and the tests compare the file's bytes, what Get returns and what was
 * logged. Values of several types go in, but they come back from the file as strings. The tests of
 * a blocked folder and of migration make these parts themselves, so that they can prepare the disk
 * before the store exists.
 */
#include "stores/PreferencesNew.h"

#include "DialogLog.h"
#include "TempConfigHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

// Gives an empty array both for an empty file and for one that cannot be opened.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it. A failed assertion leaves only this helper, and the
// calling test goes on. The file is flushed and closed when the QFile goes out of scope.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The writer must produce these bytes exactly, while the reader does without them: the reading
// table below uses bare key and string elements.
const QByteArray header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                          "<plist version=\"1.0\">\n";

// Permissions are masked with these bits before they are compared, because Qt also reports
// separate bits for the current user.
const QFile::Permissions groupOrOther = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                        QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
const QFile::Permissions ownerAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Members are built from top to bottom: the home has to be there before the store makes its folder
// in it, and the log before the store can show its first dialog.
class PreferencesFile : public ::testing::Test
{
protected:
    TempConfigHome home;
    DialogLog dialogs;
    PreferencesNew pref{QStringLiteral("Brenvale")};
};

} // namespace

TEST_F(PreferencesFile, ConstructorMakesPrivateFolderAndNamesFiles)
{
    EXPECT_EQ(pref.Dir(), home.appFolder());
    EXPECT_EQ(pref.PrefsFile(), home.appFolder() + "/Brenvale_Prefs.plist");
    EXPECT_EQ(pref.PagePrefsFile(), home.appFolder() + "/Brenvale_PagePrefs.plist");
    EXPECT_TRUE(QFileInfo(pref.Dir()).isDir());
    // The owner has all three rights, the group and others none.
    EXPECT_EQ(QFile::permissions(pref.Dir()) & (groupOrOther | ownerAll), ownerAll);
    EXPECT_EQ(pref.count(), 0);
    EXPECT_TRUE(dialogs.entries().isEmpty());
}

TEST_F(PreferencesFile, OneEntryIsWrittenInTheExactLayout)
{
    pref.Put("A", 1);
    ASSERT_TRUE(pref.WriteFile());
    // A number is written as a string element like the rest. The line between key and string holds
    // a single tab, and the file ends with an empty line.
    const QByteArray expected = header +
                                "<dict>\n\t<key>A</key>\n\t\n\t<string>1</string>\n\t</dict>\n"
                                "</plist>\n\n";
    EXPECT_EQ(readAll(pref.PrefsFile()), expected);
    // The file, unlike its folder, carries no execute right for the owner.
    EXPECT_EQ(QFile::permissions(pref.PrefsFile()) & (groupOrOther | ownerAll),
              QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(PreferencesFile, TwoEntriesAreSeparatedByTabOnlyLines)
{
    pref.Put("A", "x");
    pref.Put("B", true);
    ASSERT_TRUE(pref.WriteFile());
    // The tab-only line after a value stands between entries only; after the last value the
    // closing dict follows directly.
    const QByteArray expected = header + "<dict>\n\t<key>A</key>\n\t\n\t<string>x</string>\n\t\n"
                                         "\t<key>B</key>\n\t\n\t<string>True</string>\n\t</dict>\n"
                                         "</plist>\n\n";
    EXPECT_EQ(readAll(pref.PrefsFile()), expected);
}

TEST_F(PreferencesFile, ValuesRoundTripThroughTheFile)
{
    struct Case
    {
        QString key;
        QVariant value;
        QByteArray written;
        QString readBack;
    };
    // The entity rows guard against escaping too little or unescaping twice: the text "&lt;" is
    // written as "&amp;lt;" and must come back as "&lt;", not as "<". The last row shows that keys
    // are escaped as well as values.
    const QList<Case> cases = {
        {"brackets", QString("a<b>&c"), "<string>a&lt;b&gt;&amp;c</string>", "a<b>&c"},
        {"entity", QString("&amp;"), "<string>&amp;amp;</string>", "&amp;"},
        {"lt entity", QString("&lt;"), "<string>&amp;lt;</string>", "&lt;"},
        {"empty", QString(""), "<string></string>", ""},
        {"boolean", true, "<string>True</string>", "True"},
        {"negative", qint64(-42), "<string>-42</string>", "-42"},
        {"multi-line", QString("one\ntwo\tthree \"q\""), "<string>one\ntwo\tthree \"q\"</string>",
         "one\ntwo\tthree \"q\""},
        {"unicode", QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC"),
         "<string>caf\xC3\xA9 \xE2\x82\xAC</string>",
         QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC")},
        {"key <&>", QString("v"), "<key>key &lt;&amp;&gt;</key>", "v"},
    };
    for (const Case &c : cases)
        pref.Put(c.key, c.value);
    ASSERT_TRUE(pref.WriteFile());
    const QByteArray text = readAll(pref.PrefsFile());
    // A second store of the same name uses the same file but starts with an empty table, so what
    // it returns can only come from the file.
    PreferencesNew again{QStringLiteral("Brenvale")};
    ASSERT_TRUE(again.ReadFile());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_TRUE(text.contains(c.written));
        // The default differs from each expected value, so a key that was not read fails the
        // comparison.
        const QVariant read = again.Get(c.key, QStringLiteral("missing"));
        // The type put in is not kept: true and -42 come back as text.
        EXPECT_EQ(read.typeId(), QMetaType::QString);
        EXPECT_EQ(read.toString(), c.readBack);
    }
}

TEST(PreferencesEscaping, UnescapingInvertsEscaping)
{
    // Texts that already look escaped are the hard ones. "&lt;" becomes "&amp;lt;"; if FromXML
    // turned "&amp;" back first and "&lt;" after it, the result would be "<". Only one layer may
    // come off.
    const QStringList texts = {"",      "&",      "<",      ">",        "&lt;",  "&gt;",
                               "&amp;", "&&<<>>", "a&lt;b", "&amp;lt;", "<key>", "</string>"};
    for (const QString &text : texts)
        EXPECT_EQ(PreferencesNew::FromXML(PreferencesNew::ToXML(text)), text) << text.toStdString();
    EXPECT_EQ(PreferencesNew::ToXML("<&>"), "&lt;&amp;&gt;");
}

TEST_F(PreferencesFile, GetStoresTheDefaultAndTheNextWriteHoldsIt)
{
    EXPECT_EQ(pref.Get("Fresh", 8080).toInt(), 8080);
    // The first call stored 8080, so this default of 1 is not used.
    EXPECT_EQ(pref.Get("Fresh", 1).toInt(), 8080);
    ASSERT_TRUE(pref.WriteFile());
    EXPECT_TRUE(
        readAll(pref.PrefsFile()).contains("<key>Fresh</key>\n\t\n\t<string>8080</string>"));
}

TEST_F(PreferencesFile, ReadingTable)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        bool read;
        QList<QPair<QString, QString>> entries; // expected after reading
    };
    // Reading succeeds as soon as one whole entry was found, even if the text breaks off later.
    // The value is the next string element after the key, whatever lies between: in the row with
    // an integer, "a" passes over both the integer and the key "b" and takes "2".
    const QList<Case> cases = {
        {"duplicate key keeps the later value",
         "<key>k</key><string>first</string><key>k</key><string>second</string>",
         true,
         {{"k", "second"}}},
        {"bare key and string elements", "<key>x</key><string>y</string>", true, {{"x", "y"}}},
        {"text without key", "hello, this is not a property list", false, {}},
        {"empty file", "", false, {}},
        {"key without closing tag", "<key>x<string>y</string>", false, {}},
        {"truncated value keeps earlier entries",
         "<key>a</key><string>1</string><key>b</key><string>2",
         true,
         {{"a", "1"}}},
        {"truncated key keeps earlier entries",
         "<key>a</key><string>1</string><key>b",
         true,
         {{"a", "1"}}},
        {"missing string keeps earlier entries",
         "<key>a</key><string>1</string><key>b</key>",
         true,
         {{"a", "1"}}},
        {"only truncated entry", "<key>a</key><str", false, {}},
        {"binary garbage", QByteArray("\x00\xFF<key>\x01</key>\x02\x00", 14), false, {}},
        {"other value elements are passed over",
         "<key>a</key><integer>5</integer><key>b</key><string>2</string>",
         true,
         {{"a", "2"}}},
        {"stray tags between entries",
         "<dict><key>a</key>junk<string>1</string></key></string><key>b</key><string>2</string>",
         true,
         {{"a", "1"}, {"b", "2"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(pref.PrefsFile(), c.text);
        PreferencesNew store{QStringLiteral("Brenvale")};
        // An entry put in beforehand shows that reading adds to the table and does not empty it,
        // also when it returns false.
        store.Put("kept", "old");
        EXPECT_EQ(store.ReadFile(), c.read);
        EXPECT_EQ(store.Get("kept", "").toString(), "old");
        for (const auto &entry : c.entries)
            EXPECT_EQ(store.Get(entry.first, "<none>").toString(), entry.second);
    }
    // A file that opens but holds no entry gives false without a dialog, unlike one that cannot be
    // opened.
    EXPECT_TRUE(dialogs.entries().isEmpty());
}

TEST_F(PreferencesFile, LargeGarbageFileEndsTheScan)
{
    // The text has 200000 opening string tags and no closing one, so a search for the end of a
    // value runs to the end of the file. Repeating that search from each key would take quadratic
    // time.
    QByteArray garbage;
    for (int i = 0; i < 200000; ++i)
        garbage += "<key>k" + QByteArray::number(i % 7) + "</key><string>";
    writeAll(pref.PrefsFile(), garbage);
    EXPECT_FALSE(pref.ReadFile());
}

TEST_F(PreferencesFile, MissingFileReadsNothingSilently)
{
    EXPECT_FALSE(pref.ReadFile());
    EXPECT_EQ(pref.count(), 0);
    EXPECT_TRUE(dialogs.entries().isEmpty());
}

TEST_F(PreferencesFile, UnreadableFileIsReported)
{
    // A folder in the file's place cannot be opened as text.
    ASSERT_TRUE(QDir().mkpath(pref.PrefsFile()));
    // A path that exists but cannot be opened is reported, whereas a missing file is silent.
    EXPECT_FALSE(pref.ReadFile());
    const auto entries = dialogs.entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]["title"].toString(), "Warning");
    EXPECT_EQ(entries[0]["message"].toString(), "Error reading preferences.");
    EXPECT_TRUE(entries[0]["explanation"].toString().startsWith("Error: "));
    EXPECT_TRUE(
        entries[0]["explanation"].toString().endsWith("\nA new preferences file will be created."));
}

TEST_F(PreferencesFile, EmptyTableWritesNothing)
{
    // The old content shows that a refused write leaves an existing file as it is.
    writeAll(pref.PrefsFile(), "previous");
    EXPECT_FALSE(pref.WriteFile());
    EXPECT_EQ(readAll(pref.PrefsFile()), "previous");
    const auto entries = dialogs.entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]["message"].toString(),
              "Can't write preferences because none have been set");
}

TEST_F(PreferencesFile, FailedWriteLeavesTheOldFileWhole)
{
    pref.Put("A", "old");
    ASSERT_TRUE(pref.WriteFile());
    const QByteArray before = readAll(pref.PrefsFile());
    // At 64 KiB this value is far above the 4096-byte limit set below, while the file already
    // written is well under it.
    pref.Put("A", QString(64 * 1024, QLatin1Char('x')));

    // A file-size limit makes the write fail part-way, for root as for anyone.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored, the write fails with EFBIG instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = pref.WriteFile();
    // The limit holds for the whole process, so it is lifted before the checks below, which may
    // write output of their own.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(readAll(pref.PrefsFile()), before);
    const auto entries = dialogs.entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]["title"].toString(), "Warning");
    EXPECT_EQ(entries[0]["message"].toString(), "Error creating preferences file.");
    // The system's own words, not "Unknown error".
    EXPECT_EQ(entries[0]["explanation"].toString(),
              "Error: " + QString::fromLocal8Bit(std::strerror(EFBIG)));
    // The folder holds the old file alone, so the failed write left no partial or temporary file
    // behind.
    EXPECT_EQ(QDir(pref.Dir()).entryList(QDir::Files), QStringList{"Brenvale_Prefs.plist"});
}

// Finding a key takes the same time however many the file holds.
TEST_F(PreferencesFile, ManyKeysLoadInLinearTime)
{
    QByteArray text = header + "<dict>";
    for (int i = 0; i < 300000; ++i)
        text += "<key>k" + QByteArray::number(i) + "</key><string>" + QByteArray::number(i) +
                "</string>";
    writeAll(pref.PrefsFile(), text + "</dict></plist>");
    QElapsedTimer clock;
    // The clock starts after the text is built and saved, so only the store's own work is timed.
    clock.start();
    ASSERT_TRUE(pref.ReadFile());
    EXPECT_EQ(pref.count(), 300000);
    EXPECT_EQ(pref.Get("k123456", -1).toString(), "123456");
    // Get adds "new" as entry 300001, while Put on the existing "k5" replaces its value. The count
    // therefore grows by one only, and "new" stands last, at index 300000.
    EXPECT_EQ(pref.Get("new", 7).toInt(), 7);
    pref.Put("k5", "five");
    EXPECT_EQ(pref.Get("k5", 0).toString(), "five");
    EXPECT_EQ(pref.count(), 300001);
    EXPECT_EQ(pref.keys().at(300000), "new");
    pref.Clear();
    EXPECT_FALSE(pref.contains("k5"));
    EXPECT_LT(clock.elapsed(), 60000); // generous: only a hang fails it
}

TEST_F(PreferencesFile, DeletingRemovesOnlyThePreferencesFile)
{
    writeAll(pref.PrefsFile(), "x");
    // A neighbour in the same folder, to show that deleting does not clear the folder.
    writeAll(pref.Dir() + "/RecentFiles.ini", "y");
    EXPECT_TRUE(pref.DeleteFile());
    EXPECT_FALSE(QFile::exists(pref.PrefsFile()));
    EXPECT_TRUE(QFile::exists(pref.Dir() + "/RecentFiles.ini"));
    // Deleting a file that is not there counts as success, here and for the page preferences.
    EXPECT_TRUE(pref.DeleteFile());
    EXPECT_TRUE(pref.DeletePagePrefsFile());
    writeAll(pref.PagePrefsFile(), "z");
    EXPECT_TRUE(pref.DeletePagePrefsFile());
    EXPECT_FALSE(QFile::exists(pref.PagePrefsFile()));
}

TEST(PreferencesLocation, NoFolderMeansNoFileAndAWarning)
{
    TempConfigHome home;
    DialogLog dialogs;
    // A plain file where the folder should be: the folder cannot be made.
    QFile blocker(home.path() + "/Blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The name given to the store is also the name of its folder, so it meets the plain file made
    // above.
    PreferencesNew pref{QStringLiteral("Blocked")};
    EXPECT_TRUE(pref.PrefsFile().isEmpty());
    EXPECT_TRUE(pref.Dir().isEmpty());
    // With an entry in the table, the failed write below cannot be put down to an empty one.
    pref.Put("A", 1);
    EXPECT_FALSE(pref.WriteFile());
    EXPECT_FALSE(pref.ReadFile());
    const auto entries = dialogs.entries();
    // One dialog each for the folder, the write and the read, in that order.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0]["title"].toString(), "Blocked - Warning");
    EXPECT_EQ(entries[0]["message"].toString(), "Error accessing Blocked in " + home.path());
    EXPECT_EQ(entries[0]["explanation"].toString(),
              "Please make sure this directory exists and is accessible.");
    EXPECT_EQ(entries[1]["explanation"].toString(), "Error: FolderItem is NIL");
    EXPECT_EQ(entries[2]["message"].toString(), "Error reading preferences.");
}

TEST(PreferencesMigration, OlderFileIsCopiedOnce)
{
    TempConfigHome home;
    DialogLog dialogs;
    // The older place is the configuration home itself, one level above the store's folder.
    const QString older = home.path() + "/Brenvale_Prefs.plist";
    writeAll(older, "<key>a</key><string>1</string>");
    PreferencesNew pref{QStringLiteral("Brenvale")};
    // The constructor makes the folder; the copy is made by this separate call.
    pref.SetupAppData();
    EXPECT_EQ(readAll(pref.PrefsFile()), "<key>a</key><string>1</string>");
    // The older file is copied and not moved, as the dialog tells the user.
    EXPECT_TRUE(QFile::exists(older));
    auto entries = dialogs.entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]["title"].toString(), "Brenvale");
    EXPECT_EQ(entries[0]["message"].toString(),
              "Your Preferences File has been copied to a new location.");
    EXPECT_EQ(entries[0]["explanation"].toString(),
              "Old location: " + older + "\nNew location: " + pref.PrefsFile() +
                  "\nYou may delete the file in the old location if you wish.");
    EXPECT_EQ(pref.count(), 0); // copying does not read

    // The next start finds the current file and copies nothing, even after the older changed.
    writeAll(older, "changed");
    dialogs.clear();
    PreferencesNew next{QStringLiteral("Brenvale")};
    next.SetupAppData();
    EXPECT_EQ(readAll(next.PrefsFile()), "<key>a</key><string>1</string>");
    EXPECT_TRUE(dialogs.entries().isEmpty());
}

TEST(PreferencesMigration, NothingToCopyIsSilent)
{
    TempConfigHome home;
    DialogLog dialogs;
    PreferencesNew pref{QStringLiteral("Brenvale")};
    pref.SetupAppData();
    // Without an older file no empty preferences file is made either.
    EXPECT_FALSE(QFile::exists(pref.PrefsFile()));
    EXPECT_TRUE(dialogs.entries().isEmpty());
}
