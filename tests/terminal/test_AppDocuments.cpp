/*
 * Checks how the application object opens, refuses, replaces and closes document windows, and how
 * it finds default settings. Most tests drive the App of a TerminalFactory in this process, count
 * windows in its store and read the messages from the dialog log. Closed windows are deleted
 * later, so tests call flushDeletes() before they expect a QPointer to be null. The last test
 * starts the real program as a separate process with its own configuration folder.
 */
#include "ProgramRun.h"
#include "TerminalFactory.h"
#include "UnreadablePaths.h"

#include "app/App.h"
#include "common/FileTypes.h"
#include "core/TerminalCore.h"
#include "stores/PreferencesNew.h"
#include "stores/RecentFiles.h"
#include "stores/TerminalStore.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/winTerm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Returns void because a fatal gtest assertion needs that. WriteOnly truncates, so a path can be
// rewritten from case to case; folders are not created.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Null for a null widget as well as for one of another class, so callers can assert on the result.
winTerm *asTerm(QWidget *widget)
{
    return qobject_cast<winTerm *>(widget);
}

} // namespace

class AppDocumentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Documents are told apart by extension, so the types are set up before a test opens one.
        _InitFileTypes();
        // Puts the application in its start phase, in which the first New-document event opens the
        // blank window kept in FirstInstance.
        factory.app().AppIsStarting = true;
    }

    TerminalFactory factory;
    QTemporaryDir folder;
};

// Follows FirstInstance through its life: set by the New-document event, then cleared when a file
// opens and takes the blank window's place. The count stays at 1 throughout.
TEST_F(AppDocumentsTest, StartOpensOneBlankWindowThatAnOpenedFileReplaces)
{
    App &app = factory.app();
    app.Event_NewDocument();
    EXPECT_FALSE(app.AppIsStarting);
    QPointer<winTerm> blank = asTerm(app.FirstInstance);
    ASSERT_TRUE(blank);
    EXPECT_EQ(app.mTerminalStore->Count(), 1);

    const QString path = folder.filePath("Port.BrenvaleSettings");
    writeFile(path, "PortName = NULL\n");
    QPointer<winTerm> opened = asTerm(app.ReadFolderItem(path, false));
    ASSERT_TRUE(opened);
    // The blank window is closed by now but its object may linger; without this the QPointer could
    // still be set.
    TerminalFactory::flushDeletes();
    EXPECT_FALSE(blank);
    EXPECT_TRUE(app.FirstInstance.isNull());
    EXPECT_EQ(app.mTerminalStore->Count(), 1);

    // The same file again only brings its window to the front.
    EXPECT_EQ(app.ReadFolderItem(path, false), static_cast<QWidget *>(opened.data()));
    EXPECT_EQ(app.mTerminalStore->Count(), 1);
    opened->Close();
}

// Counterpart of the test above: a blank window that has been connected is in use, so opening a
// file must add a window and not replace it.
TEST_F(AppDocumentsTest, ConnectedBlankWindowStaysWhenAFileOpens)
{
    App &app = factory.app();
    app.Event_NewDocument();
    QPointer<winTerm> blank = asTerm(app.FirstInstance);
    ASSERT_TRUE(blank);
    blank->core().settings().connection.PortName = QStringLiteral("NULL");
    blank->connection().DoConnect();
    // Connecting alone ends the window's role as the replaceable one, before any file is opened.
    EXPECT_TRUE(app.FirstInstance.isNull());

    const QString path = folder.filePath("Other.stc");
    writeFile(path, "PortName = NULL\n");
    QPointer<winTerm> opened = asTerm(app.ReadFolderItem(path, false));
    TerminalFactory::flushDeletes();
    EXPECT_TRUE(blank);
    ASSERT_TRUE(opened);
    EXPECT_EQ(app.mTerminalStore->Count(), 2);
    app.SuppressDialogs = true;
    opened->Close();
    blank->Close();
}

// A second new document neither takes the place of the blank window nor clears FirstInstance.
TEST_F(AppDocumentsTest, LaterNewDocumentsOpenPlainWindows)
{
    App &app = factory.app();
    app.Event_NewDocument();
    app.DoNew();
    EXPECT_EQ(app.mTerminalStore->Count(), 2);
    EXPECT_FALSE(app.FirstInstance.isNull());
    EXPECT_TRUE(app.CloseAllWindows(true));
    // Holds without a flushDeletes() call: windows leave the store when they close, not when their
    // objects are deleted.
    EXPECT_EQ(app.mTerminalStore->Count(), 0);
}

// The two refusals differ: a missing file gives null and no message, while an existing file of a
// foreign type gives exactly one message.
TEST_F(AppDocumentsTest, MissingAndForeignDocumentsOpenNothing)
{
    App &app = factory.app();
    EXPECT_EQ(app.ReadFolderItem(folder.filePath("absent.BrenvaleSettings"), false), nullptr);
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());
    // A foreign file is refused by name, not read as settings into a window of defaults.
    writeFile(folder.filePath("notes.txt"), "BaudRate = 300\n");
    app.Event_OpenDocument(folder.filePath("notes.txt"));
    EXPECT_EQ(app.mTerminalStore->Count(), 0);
    const QList<QJsonObject> shown = factory.dialogs().entries();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).value("message").toString(), "Error opening settings file.");
    EXPECT_EQ(shown.at(0).value("explanation").toString(),
              folder.filePath("notes.txt") + " is not a settings or session file.");
    // The recent-files list may not exist in this process; if it does, the refused file must not
    // have entered it.
    EXPECT_TRUE(RecentFiles::application() == nullptr ||
                RecentFiles::application()->entries().isEmpty());
}

// File > Open, the command line and the desktop all open documents here: a settings file that
// is a folder, a FIFO, a device or too large opens no window, says so, and leaves the window
// list as it was for the lookups that follow.
TEST_F(AppDocumentsTest, SettingsPathsThatCannotBeReadOpenNoWindowAndLeaveTheListWhole)
{
    App &app = factory.app();
    // This window stays open through the loop and holds identifier 0. A refused document must
    // leave nothing behind under the next identifier, 1.
    winTerm *open = factory.open();
    const UnreadablePaths paths;
    // Documents are taken by their extension: the device comes through a link so named.
    const QString device = paths.dir.filePath("zero.BrenvaleSettings");
    QFile::link(QStringLiteral("/dev/zero"), device);
    for (const QString &path : {paths.folder, paths.fifo, paths.large, device}) {
        // Cleared for each path, so entry 0 below belongs to the current one.
        factory.dialogs().clear();
        // The large file goes in by the startup route and the others by the open event, so both
        // entrances are covered.
        if (path == paths.large)
            app.OpenStartupDocuments({path});
        else
            app.Event_OpenDocument(path);
        EXPECT_EQ(app.mTerminalStore->Count(), 1) << path.toStdString();
        // The count is checked before and after this, so neither the refusal nor a later deletion
        // may change the list.
        TerminalFactory::flushDeletes();
        EXPECT_EQ(app.mTerminalStore->Count(), 1) << path.toStdString();
        EXPECT_EQ(app.mTerminalStore->LookupWindow(qint64(1)), nullptr);
        EXPECT_EQ(app.mTerminalStore->WindowName(1), QString());
        // Looks the refused document up by file name too, since the store can be searched by
        // number or by name.
        EXPECT_EQ(app.mTerminalStore->LookupWindow(QFileInfo(path).fileName()), nullptr);
        EXPECT_EQ(app.mTerminalStore->LookupWindow(qint64(0)), open);
        const QList<QJsonObject> shown = factory.dialogs().entries();
        ASSERT_FALSE(shown.isEmpty()) << path.toStdString();
        EXPECT_EQ(shown.at(0).value("message").toString(), "Error reading settings file.");
    }
}

// Covers how a file's text joins text the caller already has, then what a failed read does to that
// text and to the dialog log.
TEST_F(AppDocumentsTest, ReadSettingsAppendsTrimmedTextOrReports)
{
    App &app = factory.app();
    struct Case
    {
        QByteArray file;
        QString before;
        QString after;
    };
    // An empty file still trims what was there: "A = 1" loses its trailing blanks and newline. Two
    // non-empty texts are joined by one newline, and the file's own trailing newlines go. With
    // nothing before, no newline is put in front of "B = 2".
    const QList<Case> cases{
        {"", "A = 1  \n", "A = 1"},
        {"B = 2\n\n", "A = 1", "A = 1\nB = 2"},
        {"  B = 2", "", "B = 2"},
    };
    const QString path = folder.filePath("s.BrenvaleSettings");
    for (const Case &c : cases) {
        writeFile(path, c.file);
        QString text = c.before;
        EXPECT_TRUE(app.ReadSettings(path, text));
        EXPECT_EQ(text, c.after);
    }
    // On failure the caller's text must come back untouched, so a marker value is passed in.
    QString text = QStringLiteral("kept");
    EXPECT_FALSE(app.ReadSettings(folder.filePath("missing.stc"), text));
    EXPECT_EQ(text, "kept");
    const QList<QJsonObject> shown = factory.dialogs().entries();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).value("message").toString(), "Error reading settings file.");
    EXPECT_TRUE(shown.at(0)
                    .value("explanation")
                    .toString()
                    .startsWith(folder.filePath("missing.stc") + " could not be opened.\nError: "));

    factory.dialogs().clear();
    // While a script runs the same failure is reported by the return value alone, with no dialog.
    app.ScriptIsRunning = true;
    EXPECT_FALSE(app.ReadSettings(folder.filePath("missing.stc"), text));
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());
}

// Adds the four candidate files from the lowest priority to the highest, so each new one must win
// over those already there: .stc then .BrenvaleSettings in the preferences folder, then the same
// two beside the program.
TEST_F(AppDocumentsTest, DefaultSettingsBesideTheProgramWinOverThePreferencesFolder)
{
    App &app = factory.app();
    app.Pref = std::make_unique<PreferencesNew>(QStringLiteral("Brenvale"));
    // Comes before the writes below because writeFile() makes no folders.
    app.Pref->SetupAppData();
    EXPECT_EQ(app.ReadDefaultSettings(), "");
    writeFile(app.Pref->Dir() + "/default.stc", "From = prefs stc");
    EXPECT_EQ(app.ReadDefaultSettings(), "From = prefs stc");
    writeFile(app.Pref->Dir() + "/default.BrenvaleSettings", "From = prefs");
    EXPECT_EQ(app.ReadDefaultSettings(), "From = prefs");

    // This is the real folder of the test executable, not a temporary one, so both files are
    // removed below; one left behind would win in later runs.
    const QString beside = QCoreApplication::applicationDirPath() + "/default.stc";
    writeFile(beside, "From = program stc");
    EXPECT_EQ(app.ReadDefaultSettings(), "From = program stc");
    const QString besideNew = QCoreApplication::applicationDirPath() + "/default.BrenvaleSettings";
    writeFile(besideNew, "  From = program  \n");
    EXPECT_EQ(app.ReadDefaultSettings(), "From = program");
    QFile::remove(besideNew);
    QFile::remove(beside);
    // Neither the missing candidates nor the successful reads may have shown a message.
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());

    // A found file that cannot be read is reported, and the next one is not tried instead.
    QFile::remove(app.Pref->Dir() + "/default.BrenvaleSettings");
    // A folder of that name counts as found but cannot be read. default.stc from the first step is
    // still beside it, so an empty result proves that the search stopped there.
    QDir(app.Pref->Dir()).mkdir("default.BrenvaleSettings");
    EXPECT_EQ(app.ReadDefaultSettings(), "");
    ASSERT_EQ(factory.dialogs().entries().size(), 1);
    EXPECT_EQ(factory.dialogs().entries().at(0).value("message").toString(),
              "Error reading settings file.");
}

// Takes one connected window and one idle one, so quitting must also get past an open connection.
TEST_F(AppDocumentsTest, QuitClosesEveryWindow)
{
    App &app = factory.app();
    QPointer<winTerm> first = factory.open();
    QPointer<winTerm> second = factory.open();
    first->core().settings().connection.PortName = QStringLiteral("NULL");
    // Set before connecting, so that quitting can close the connected window without a question.
    first->core().settings().connection.AutoDisconnect = true;
    first->connection().DoConnect();
    app.Quit();
    TerminalFactory::flushDeletes();
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
}

// Runs startup twice on one application object: without documents it shows the replaceable blank
// window, with two documents only theirs.
TEST_F(AppDocumentsTest, StartupShowsABlankWindowOrTheDocumentsGiven)
{
    App &app = factory.app();
    app.OpenStartupDocuments({});
    EXPECT_EQ(app.mTerminalStore->Count(), 1);
    EXPECT_FALSE(app.FirstInstance.isNull());
    EXPECT_TRUE(app.CloseAllWindows(true));

    App &again = factory.app();
    // Puts back the start state that the first half used up; factory.app() returns the same object
    // as before.
    again.AppIsStarting = true;
    again.FirstInstance = nullptr;
    writeFile(folder.filePath("a.BrenvaleSettings"), "");
    writeFile(folder.filePath("b.stc"), "");
    again.OpenStartupDocuments({folder.filePath("a.BrenvaleSettings"), folder.filePath("b.stc")});
    EXPECT_EQ(again.mTerminalStore->Count(), 2);
    // Documents were given, so no blank window was made for a later file to replace.
    EXPECT_TRUE(again.FirstInstance.isNull());
    EXPECT_TRUE(again.AppIsStarting); // only a New-document event ends the start
    EXPECT_TRUE(again.CloseAllWindows(true));
}

// Starts the real program first without arguments and then with two documents, and ends it with
// SIGTERM each time. A clean exit and a preferences file show that the signal led to an orderly
// quit.
TEST(ProgramQuit, NoArgumentShowsABlankWindowAndSigtermQuitsWritingPreferences)
{
    QTemporaryDir config;
    QTemporaryDir documents;
    const QString one = documents.filePath("One.BrenvaleSettings");
    const QString two = documents.filePath("Two.BrenvaleSettings");
    writeFile(one, "PortName = NULL\n");
    writeFile(two, "PortName = NULL\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps the user's own preferences out of the run and makes the path in prefs below
    // predictable.
    environment.insert("XDG_CONFIG_HOME", config.path());
    environment.insert("BRENVALE_TEST_DIALOGS", documents.filePath("dialogs.log"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // No session bus: a test beside it that holds the program's name there would take this
    // start for a second one, and it would hand its documents over and end.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/brenvale-test-bus");
    const QString program = ProgramRun::programPath();
    const QString prefs = config.path() + "/Brenvale/Brenvale_Prefs.plist";

    for (const QStringList &arguments : {QStringList(), QStringList{one, two}}) {
        // Removing both files makes each pass a first run: the log's return signals that the
        // program is up, and the preferences file checked at the end must come from this pass.
        QFile::remove(prefs);
        QFile::remove(documents.filePath("dialogs.log"));
        QProcess run;
        run.setProcessEnvironment(environment);
        run.start(program, arguments);
        ASSERT_TRUE(run.waitForStarted(10000));
        // Up once the first-run question has been logged; then let the windows open.
        QElapsedTimer clock;
        clock.start();
        // Ends on the log, on the program's exit or after 20 seconds; the state check below
        // catches an early exit.
        while (clock.elapsed() < 20000 && run.state() == QProcess::Running &&
               !QFile::exists(documents.filePath("dialogs.log")))
            QTest::qWait(100);
        QTest::qWait(1000);
        ASSERT_EQ(run.state(), QProcess::Running);
        ::kill(pid_t(run.processId()), SIGTERM);
        ASSERT_TRUE(run.waitForFinished(20000));
        // A process killed by the signal's default action would report CrashExit, so this shows
        // that the program handled SIGTERM itself.
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0);
        EXPECT_TRUE(QFile::exists(prefs));
    }
}
