/*
 * Checks how the session store writes titles and file paths as tab-separated lines, reads them
 * back, and looks after the last session and the temporary settings files in the preferences
 * folder. The fixture gives every test two temporary folders, one for preferences and one for the
 * user's files. Stores come from one helper whose opener appends to a list in the fixture, so
 * several stores in a test act as successive program runs. That list keeps growing across loads,
 * so a test that loads twice clears it in between.
 */
#include "stores/SessionStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SessionStoreTest : public ::testing::Test
{
protected:
    // The bytes reach the disk when file goes out of scope, so the path can be read as soon as it
    // is returned. EXPECT is used because ASSERT needs a function returning void.
    QString make(const QString &folder, const QString &name, const QByteArray &bytes = "x")
    {
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QByteArray read(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // A store whose opener records what it opened and opens all but "fail" files.
    SessionStore store()
    {
        SessionStore s(prefs.path());
        // The lambda captures the fixture and not s, so it stays valid when s is returned. It
        // records the entry before it decides, so files that fail to open also count in opened.
        s.setWindowOpener([this](const SessionStore::Entry &e) {
            opened.append(e);
            return !e.path.contains("fail");
        });
        return s;
    }

    QTemporaryDir prefs;
    QTemporaryDir files;
    QList<SessionStore::Entry> opened;
};

} // namespace

TEST_F(SessionStoreTest, SessionFileRoundTripsTitlesAndPathsInUtf8)
{
    const QString a = make(files.path(), "Größe.BrenvaleSettings");
    const QString b = make(files.path(), "b.BrenvaleSettings");
    SessionStore writer = store();
    writer.AddSession(QStringLiteral("Fenster ☃"), a);
    writer.AddSession("Second", b);
    writer.AddSession("No file", QString());
    EXPECT_EQ(writer.Count(), 2);
    const QString session = files.filePath("s.BrenvaleSession");
    ASSERT_TRUE(writer.SaveSession(session));
    EXPECT_EQ(read(session), (QStringLiteral("Fenster ☃\t") + a + "\nSecond\t" + b).toUtf8());

    SessionStore reader = store();
    ASSERT_TRUE(reader.LoadSession(session));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0).title, QStringLiteral("Fenster ☃"));
    EXPECT_EQ(opened.at(0).path, a);
    EXPECT_FALSE(opened.at(0).isTemporary);
    EXPECT_EQ(reader.errorLog(), "");
    EXPECT_EQ(reader.Count(), 0); // loading never fills the pairs
}

// Saving with no pairs counts as success but leaves an existing file untouched. Once a pair is
// there, an empty target path or a missing folder makes the save fail.
TEST_F(SessionStoreTest, EmptyStoreWritesNothing)
{
    const QString session = make(files.path(), "old.BrenvaleSession", "kept");
    SessionStore s = store();
    EXPECT_TRUE(s.SaveSession(session));
    EXPECT_EQ(read(session), "kept");
    s.AddSession("T", session);
    EXPECT_FALSE(s.SaveSession(QString()));
    QString error;
    EXPECT_FALSE(s.SaveSession(files.filePath("no/such/dir/x"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// In a title each tab or line feed becomes a space. A path cannot be altered without naming
// another file, so a pair whose path holds either character is left out whole.
TEST_F(SessionStoreTest, TitlesAndPathsThatWouldBreakALineAreKeptOut)
{
    const QString text = SessionStore::composeSession(
        {{"a\tb\nc", "/x/one"}, {"t", "/x/two\nthree"}, {"u", "/x/tab\there"}});
    EXPECT_EQ(text, "a b c\t/x/one");
}

TEST_F(SessionStoreTest, LinesAreReadWithAnyLineEndAndMalformedLinesAreSkipped)
{
    const QString a = make(files.path(), "a");
    const QString failing = make(files.path(), "fail");
    const QString missing = files.filePath("missing");
    // The text mixes the line ends CRLF, CR and LF. The blank line, the line with two tabs and the
    // one with no tab are skipped without a log entry, which leaves A, F, M and bare.
    const QByteArray text = ("A\t" + a + "\r\n\r\nthree\tfields\there\r\nno tab\rF\t" + failing +
                             "\nM\t" + missing + "\nbare\tplain-name\n")
                                .toUtf8();
    const QString session = make(files.path(), "s.BrenvaleSession", text);
    SessionStore s = store();
    ASSERT_TRUE(s.LoadSession(session));
    // Two entries reach the opener: the good file and the one it refuses. The load still succeeds
    // in spite of the logged errors.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(s.errorLog(),
              "Error loading: " + failing + "\nNot found: " + missing + "\nNot found: plain-name");
}

TEST_F(SessionStoreTest, MissingEmptyOrBinarySessionFileGivesFalse)
{
    SessionStore s = store();
    EXPECT_FALSE(s.LoadSession(files.filePath("none")));
    EXPECT_FALSE(s.LoadSession(QString()));
    const QString a = make(files.path(), "a");
    // The last entry ends in a tab and the path of an existing file, so it must be turned down for
    // its binary bytes. The explicit length of 10 keeps the two NUL bytes, where the constructor
    // would otherwise stop, and the literal is split because E would be read as part of the hex
    // escape.
    const QList<QByteArray> notSessions = {"", "\n\r\n  \n", "no tab at all",
                                           QByteArray("\x7f"
                                                      "ELF\x02\x01\0\0A\t",
                                                      10) +
                                               a.toUtf8()};
    for (const QByteArray &bytes : notSessions) {
        const QString session = make(files.path(), "x.BrenvaleSession", bytes);
        EXPECT_FALSE(s.LoadSession(session)) << bytes.toHex().constData();
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(SessionStoreTest, RelativePathsStartAtTheSessionFolder)
{
    const QString sub = files.filePath("sessions");
    const QString here = make(sub, "here");
    const QString above = make(files.path(), "above");
    struct Case
    {
        QString path;
        QString resolved;
    };
    // Paths starting with a dot component are followed from the session's folder, and ~ leads to
    // the home folder even after other components. A trailing slash gives an empty result just as
    // a double one does. Absolute and bare names come back unchanged and are not joined to the
    // folder.
    const Case cases[] = {
        {"./here", here},        {".\\here", here},
        {"../above", above},     {"./../sessions/./here", here},
        {"~", QDir::homePath()}, {"./x/~", QDir::homePath()},
        {"./a//b", ""}, // an empty component cannot be followed
        {"./here/", ""},         {"/abs/path", "/abs/path"},
        {"plain", "plain"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SessionStore::resolvePath(c.path, sub), c.resolved) << qPrintable(c.path);

    const QString session = make(sub, "s.BrenvaleSession", "H\t./here\nG\t./gone");
    SessionStore s = store();
    ASSERT_TRUE(s.LoadSession(session));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).path, here);
    EXPECT_EQ(s.errorLog(), "Not found: " + QDir(sub).filePath("gone"));
}

TEST_F(SessionStoreTest, LastSessionCycle)
{
    const QString own = make(files.path(), "own.BrenvaleSettings");
    const QString temp = make(prefs.path(), SessionStore::temporaryFileName("Terminal 2", 77));
    // This name has the program's form but no pair refers to it, so the save below deletes it and
    // keeps temp.
    const QString oldTemp = make(prefs.path(), SessionStore::temporaryFileName("Old", 5));

    SessionStore quitting = store();
    quitting.AddSession("Terminal 1", own);
    quitting.AddSession("Terminal 2", temp);
    ASSERT_TRUE(quitting.SaveLastSession());
    const QString last = prefs.filePath("LastSession.ini");
    const QString backup = prefs.filePath("LastSession.bak");
    EXPECT_EQ(read(last), ("Terminal 1\t" + own + "\nTerminal 2\t" + temp).toUtf8());
    EXPECT_TRUE(QFile::exists(temp));
    EXPECT_FALSE(QFile::exists(oldTemp)); // an earlier session's file

    SessionStore starting = store();
    ASSERT_TRUE(starting.LoadLastSession());
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened.at(1).isTemporary);
    EXPECT_EQ(opened.at(1).title, "Terminal 2");
    EXPECT_TRUE(QFile::exists(temp)); // still part of the restored session
    // After loading, the list exists only under its backup name, which is what the second start
    // below falls back on.
    EXPECT_FALSE(QFile::exists(last));
    EXPECT_TRUE(QFile::exists(backup));

    // A run that ends without quitting: the next start restores from the backup.
    opened.clear();
    SessionStore again = store();
    ASSERT_TRUE(again.LoadLastSession());
    EXPECT_EQ(opened.size(), 2);
    EXPECT_TRUE(QFile::exists(backup));
    EXPECT_FALSE(QFile::exists(last));

    QFile::remove(backup);
    EXPECT_FALSE(store().LoadLastSession());
}

// With no pairs, the save succeeds and leaves the earlier list alone, but it still removes the
// backup.
TEST_F(SessionStoreTest, QuitWithoutWindowsKeepsTheOldLastSession)
{
    const QString last = make(prefs.path(), "LastSession.ini", "T\t/x");
    make(prefs.path(), "LastSession.bak", "old");
    SessionStore s = store();
    ASSERT_TRUE(s.SaveLastSession());
    EXPECT_EQ(read(last), "T\t/x");
    EXPECT_FALSE(QFile::exists(prefs.filePath("LastSession.bak")));
}

TEST_F(SessionStoreTest, CleanUpDeletesOnlyFilesTheProgramMade)
{
    const QString made = make(prefs.path(), "_Temp123_Terminal 1.BrenvaleSettings");
    const QString kept = make(prefs.path(), "_Temp9_Kept.BrenvaleSettings");
    // These names miss the form of _Temp, digits, underscore, title and .BrenvaleSettings: a
    // different start, another letter case, another extension, or no digits.
    const QStringList others = {
        make(prefs.path(), "My_Temperature.BrenvaleSettings"),
        make(prefs.path(), "_temp1_x.BrenvaleSettings"),
        make(prefs.path(), "_Temp1_x.txt"),
        make(prefs.path(), "_TempNoDigits_x.BrenvaleSettings"),
        make(prefs.path(), "preferences.plist"),
    };
    // A folder and a symbolic link carry matching names and must both stay. The link's target is
    // checked too, so that a deletion through the link would show.
    QDir(prefs.path()).mkdir("_Temp5_folder.BrenvaleSettings");
    QFile::link(files.filePath("target"), prefs.filePath("_Temp6_link.BrenvaleSettings"));
    const QString target = make(files.path(), "target");

    SessionStore s = store();
    s.AddSession("Kept", kept);
    s.DeleteAbandonedFiles();
    EXPECT_FALSE(QFile::exists(made));
    EXPECT_TRUE(QFile::exists(kept));
    for (const QString &other : others)
        EXPECT_TRUE(QFile::exists(other)) << qPrintable(other);
    EXPECT_TRUE(QFileInfo(prefs.filePath("_Temp5_folder.BrenvaleSettings")).isDir());
    EXPECT_TRUE(QFileInfo(prefs.filePath("_Temp6_link.BrenvaleSettings")).isSymLink());
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(s.tempFilenames().isEmpty());
}

TEST_F(SessionStoreTest, TemporaryFileNames)
{
    EXPECT_EQ(SessionStore::temporaryFileName("Terminal 1*", 12345),
              "_Temp12345_Terminal 1.BrenvaleSettings");
    EXPECT_EQ(SessionStore::temporaryFileName("../../etc/x", 1),
              "_Temp1_.._.._etc_x.BrenvaleSettings");
    EXPECT_TRUE(SessionStore::isProgramTempName(SessionStore::temporaryFileName("a/b\tc", 3)));
    // The character takes three bytes in UTF-8, so the title alone would need 900 where common
    // file systems allow 255 for a name. The prefix takes 7 and the extension 17, which leaves
    // room for 77 characters at most.
    const QString longName = SessionStore::temporaryFileName(QString(300, QChar(0x2603)), 1);
    EXPECT_LE(longName.toUtf8().size(), 255);
    EXPECT_TRUE(SessionStore::isProgramTempName(longName));

    const QString first = SessionStore::makeTemporaryPath(prefs.path(), "T");
    EXPECT_EQ(QFileInfo(first).absolutePath(), prefs.path());
    make(prefs.path(), QFileInfo(first).fileName());
    const QString second = SessionStore::makeTemporaryPath(prefs.path(), "T");
    EXPECT_NE(first, second);
    EXPECT_TRUE(SessionStore::isProgramTempName(QFileInfo(second).fileName()));
}

TEST_F(SessionStoreTest, ClosingWindowsJoinTheLastSession)
{
    SessionStore s = store();
    const QString own = make(files.path(), "own.BrenvaleSettings");
    QString document = own;
    int saves = 0;
    auto save = [&](const QString &path) {
        ++saves;
        make(QFileInfo(path).absolutePath(), QFileInfo(path).fileName(), "BaudRate = 1200");
        return true;
    };
    // A window with its own file is stored by it and not written again.
    EXPECT_TRUE(s.storeWindow("Own *", &document, save));
    EXPECT_EQ(saves, 0);

    // An empty document path makes the store pick a temporary path in the preferences folder, save
    // there and write the path back into unsaved. The asterisk is stripped from the title.
    QString unsaved;
    EXPECT_TRUE(s.storeWindow("Terminal 2*", &unsaved, save));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(QFileInfo(unsaved).absolutePath(), prefs.path());
    EXPECT_TRUE(QFileInfo(unsaved).fileName().startsWith("_Temp"));
    EXPECT_TRUE(QFileInfo(unsaved).fileName().endsWith("_Terminal 2.BrenvaleSettings"));

    // When the save fails, the window is not added, so the count stays at two.
    QString failing;
    EXPECT_FALSE(s.storeWindow("Failing", &failing, [](const QString &) { return false; }));

    ASSERT_EQ(s.Count(), 2);
    EXPECT_EQ(s.pairs().at(0), qMakePair(QStringLiteral("Own"), own));
    EXPECT_EQ(s.pairs().at(1).first, "Terminal 2");
    EXPECT_EQ(s.tempFilenames(), QStringList{QFileInfo(unsaved).fileName()});

    // The quit keeps this session's temporary file and the restore reopens it with its title.
    ASSERT_TRUE(s.SaveLastSession());
    EXPECT_TRUE(QFile::exists(unsaved));
    SessionStore restore = store();
    ASSERT_TRUE(restore.LoadLastSession());
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(1).title, "Terminal 2");
    EXPECT_TRUE(opened.at(1).isTemporary);
}
