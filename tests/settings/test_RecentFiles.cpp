/*
 * Checks the list of recent files from adding entries through the menu to saving, loading and the
 * hook that App uses. The tests list real files in one temporary folder, because loading depends
 * on whether a path exists, and most keep the list's own file in a second one. Lists pass from one
 * object to another only through that file, so Save has to come before another object's Load. The
 * fixture also reads and writes the file as raw bytes, which pins its format independently of the
 * class.
 */
#include "stores/RecentFiles.h"

#include "app/App.h"

#include "TempConfigHome.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RecentFilesTest : public ::testing::Test
{
protected:
    // Creates an empty file, which is enough to count as existing. EXPECT is used because ASSERT
    // needs a function that returns void.
    QString make(const QString &name)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    // The marker for a missing file keeps it distinct from an empty one, which is what saving an
    // empty list leaves.
    QByteArray iniBytes() const
    {
        QFile file(prefs.filePath(RecentFiles::fileName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Opening with WriteOnly truncates, so the bytes replace whatever the file held. A failed
    // ASSERT leaves only this helper, not the calling test.
    void writeIni(const QByteArray &bytes)
    {
        QFile file(prefs.filePath(RecentFiles::fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir files;
    QTemporaryDir prefs;
};

} // namespace

TEST_F(RecentFilesTest, NewestFirstAtMostTenAndDuplicatesStayInPlace)
{
    RecentFiles recent(prefs.path());
    QStringList paths;
    // Eleven files are one more than the list holds: f0, added first, drops out, leaving f10 at
    // the top and f1 at the end.
    for (int i = 0; i < 11; ++i)
        paths.append(make(QStringLiteral("f%1.BrenvaleSettings").arg(i)));
    for (const QString &p : paths)
        recent.Add(p);
    ASSERT_EQ(recent.entries().size(), 10);
    EXPECT_EQ(recent.entries().first(), paths.at(10));
    EXPECT_EQ(recent.entries().last(), paths.at(1));

    const QStringList before = recent.entries();
    recent.Add(paths.at(5)); // already listed: nothing moves
    EXPECT_EQ(recent.entries(), before);
    recent.Add(files.path() + "/./f5.BrenvaleSettings"); // the same file written otherwise
    EXPECT_EQ(recent.entries(), before);
    // Neither an empty path nor one with a line feed is listed. Entries are saved one per line, so
    // such a name would be read back as two.
    recent.Add(QString());
    recent.Add(files.filePath("bad\nname"));
    EXPECT_EQ(recent.entries(), before);
}

TEST_F(RecentFilesTest, PathsCompareExactly)
{
    RecentFiles recent(prefs.path());
    const QString lower = make("port.BrenvaleSettings");
    const QString upper = make("Port.BrenvaleSettings");
    recent.Add(lower);
    recent.Add(upper);
    EXPECT_EQ(recent.entries(), QStringList({upper, lower}));
}

TEST_F(RecentFilesTest, MenuListsTheEntriesThenASeparatorAndClearList)
{
    RecentFiles recent(prefs.path());
    QMenu menu;
    // An empty list adds nothing, not even the separator or the clear item.
    recent.GenerateMenu(&menu);
    EXPECT_TRUE(menu.isEmpty());
    // A single ampersand in an action's text marks a shortcut key, so the label has to double it,
    // while the path keeps one.
    const QString a = make("a & b.BrenvaleSettings");
    recent.Add(a);
    recent.Add(make("Port.stc"));
    recent.GenerateMenu(&menu);
    QStringList shown;
    for (QAction *item : menu.actions())
        shown << item->objectName() + "|" + item->text();
    EXPECT_EQ(shown, QStringList({"FileOpenRecentItem|Port.stc",
                                  "FileOpenRecentItem|a && b.BrenvaleSettings",
                                  "FileOpenRecentSeparator|", "FileOpenRecentClear|Clear List"}));

    QSignalSpy chosen(&recent, &RecentFiles::MenuItemSelected);
    // Index 1 is the older entry, the one with the ampersand. The signal must carry its path, not
    // the label.
    menu.actions().at(1)->trigger();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), a);

    menu.actions().last()->trigger(); // Clear List
    EXPECT_FALSE(recent.HasItems());
    recent.GenerateMenu(&menu);
    // Deferred deletions wait for an event loop, which this test does not run. Sending them here
    // lets actions dropped that way leave the menu before it is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isEmpty());
}

TEST_F(RecentFilesTest, SaveAndLoadRoundTripInUtf8)
{
    const QString a = make("Größe ☃.BrenvaleSettings");
    const QString b = make("b.BrenvaleSettings");
    RecentFiles recent(prefs.path());
    recent.Add(a);
    recent.Add(b);
    ASSERT_TRUE(recent.Save());
    // The newest entry comes first, with a line feed between entries and none after the last.
    EXPECT_EQ(iniBytes(), (b + "\n" + a).toUtf8());

    RecentFiles loaded(prefs.path());
    loaded.Load();
    // Load keeps the order of the file; adding its lines from the top down would reverse it.
    EXPECT_EQ(loaded.entries(), QStringList({b, a}));
    EXPECT_TRUE(loaded.HasItems());
}

TEST_F(RecentFilesTest, ClearListLeavesTheFileUntilTheNextSaveWritesItEmpty)
{
    RecentFiles recent(prefs.path());
    recent.Add(make("a.BrenvaleSettings"));
    recent.Save();
    QMenu menu;
    recent.GenerateMenu(&menu);
    menu.actions().last()->trigger(); // Clear List
    // Clearing changes only the list in memory, so the saved entry is still on disk.
    EXPECT_FALSE(iniBytes().isEmpty());
    EXPECT_FALSE(recent.HasItems());
    ASSERT_TRUE(recent.Save());
    EXPECT_EQ(iniBytes(), QByteArray());
}

TEST_F(RecentFilesTest, LoadStopsAtAMissingFileAndAcceptsAnyLineEnd)
{
    const QString a = make("a.BrenvaleSettings");
    const QString b = make("b.BrenvaleSettings");
    // This path is never created, so it stands for a file that has since been deleted.
    const QString gone = files.filePath("gone.BrenvaleSettings");
    struct Case
    {
        QByteArray text;
        QStringList expected;
    };
    // Carriage return, line feed and the pair of them each end a line, while blank lines and
    // leading spaces are skipped. The last case gives its length, 10, because the zero byte would
    // otherwise end the text after two bytes.
    const Case cases[] = {
        {(a + "\r\n" + gone + "\r\n" + b).toUtf8(), {a}}, // the entries after it go too
        {(a + "\r" + b + "\r").toUtf8(), {a, b}},
        {(a + "\n" + b).toUtf8(), {a, b}},
        {("\n\n  " + a + "\n" + a + "\n" + b + "\n\n").toUtf8(), {a, b}}, // each path once
        {"", {}},
        {" \n\t\r\n ", {}},
        {QByteArray("\xff\xfe\x00garbage", 10), {}},
    };
    for (const Case &c : cases) {
        writeIni(c.text);
        RecentFiles recent(prefs.path());
        recent.Load();
        EXPECT_EQ(recent.entries(), c.expected) << c.text.constData();
    }
}

TEST_F(RecentFilesTest, AHugeOrRepetitiveFileLoadsAtMostTenEntriesAndSavesThemOnly)
{
    QStringList paths;
    for (int i = 0; i < 15; ++i)
        paths.append(make(QStringLiteral("g%1").arg(i)));
    // 200,000 lines: the fifteen files over and over, newest first.
    QStringList lines;
    // The index wraps at 15, so the first ten lines are g0 to g9 and every later line is a repeat
    // or beyond the limit.
    for (int i = 0; i < 200000; ++i)
        lines.append(paths.at(i % 15));
    writeIni(lines.join('\n').toUtf8());
    RecentFiles recent(prefs.path());
    recent.Load();
    EXPECT_EQ(recent.entries(), paths.mid(0, RecentFiles::maxEntries));
    ASSERT_TRUE(recent.Save());
    EXPECT_EQ(iniBytes(), paths.mid(0, RecentFiles::maxEntries).join('\n').toUtf8());

    writeIni((paths.at(3) + "\n" + paths.at(3) + "\n" + paths.at(3)).toUtf8());
    // Loading into the same object replaces its ten entries, and the three equal lines become one.
    recent.Load();
    EXPECT_EQ(recent.entries(), QStringList{paths.at(3)});
    recent.Add(make("new"));
    EXPECT_EQ(recent.entries(), QStringList({files.filePath("new"), paths.at(3)}));
}

TEST_F(RecentFilesTest, MissingFolderIsCreatedAndDeleteRemovesTheFile)
{
    // Has to come before the list, whose default constructor uses the application data folder; the
    // test then works in the temporary home.
    TempConfigHome home;
    RecentFiles recent; // the application data folder
    recent.Add(make("a"));
    ASSERT_TRUE(recent.Save());
    EXPECT_TRUE(QFile::exists(home.appFolder() + "/RecentFiles.ini"));
    // Delete both empties the list in memory and removes the file, unlike Clear List, which leaves
    // the file alone.
    recent.Delete();
    EXPECT_FALSE(recent.HasItems());
    EXPECT_FALSE(QFile::exists(home.appFolder() + "/RecentFiles.ini"));
    recent.Load(); // no file: an empty list
    EXPECT_FALSE(recent.HasItems());
}

TEST_F(RecentFilesTest, ApplicationHookKeepsTheListAcrossRuns)
{
    TempConfigHome home;
    RecentFiles::installApplicationHook();
    // A reference to App's own hook, so the calls below go through the functions that the install
    // has just set.
    App::RecentFilesHook &hook = App::recentFilesHook();
    hook.create();
    hook.load();
    ASSERT_NE(RecentFiles::application(), nullptr);
    const QString a = make("a.BrenvaleSettings");
    RecentFiles::application()->Add(a);
    // The entry has to be on disk before the second create and load, which stand for a new start.
    hook.save();

    hook.create(); // the next run
    hook.load();
    EXPECT_EQ(RecentFiles::application()->entries(), QStringList{a});
    hook.deleteAll();
    EXPECT_FALSE(RecentFiles::application()->HasItems());
    EXPECT_FALSE(QFile::exists(home.appFolder() + "/RecentFiles.ini"));
    // Resets App's shared hook through the reference, so that later tests in this process do not
    // run with it installed.
    hook = App::RecentFilesHook();
}
