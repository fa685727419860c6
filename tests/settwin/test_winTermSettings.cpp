/*
 * Exercises the path between settings files and live windows: saving, loading, defaults, sessions
 * and the receive buffer. The fixture supplies a terminal factory and a temporary folder; tests
 * write files there, open them through the application or directly on a window, and then inspect
 * the window's core, its saved text and the recorded dialogs. Save dialogs are answered by a
 * responder set in the test. Windows, the responder and the application's preferences outlive
 * single calls, so the teardown clears the responder and closes what is still open.
 */
#include "LoopbackServer.h"
#include "ProcessMemory.h"
#include "TerminalFactory.h"
#include "TestFiles.h"

#include "app/App.h"
#include "common/FileChooser.h"
#include "common/FileTypes.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "platform/Folders.h"
#include "receive/CircularStringBuffer.h"
#include "settings/SettingsFile.h"
#include "stores/SessionStore.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <limits>

#include <gtest/gtest.h>

namespace {

// Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. If the
// file does not open, the failure is recorded and an empty text comes back.
QString readFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Creates the parent folder first, since QFile does not, and the defaults file may be the first
// one in its folder. A failed ASSERT leaves only this helper, not the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The golden text of a fresh window, as Save As Default writes it with its preferences off:
// no Port or WindowPosition line, and the capture folder of this machine.
QStringList goldenDefaultLines()
{
    // Only lines that depend on the machine or on the preferences are dropped or replaced; the
    // rest must match the file exactly. Line numbers in a failure therefore count the filtered
    // list, not the golden file.
    const QString golden = readFile(
        TestFiles::sourcePath(QStringLiteral("tests/settings/data/factory.BrenvaleSettings")));
    QStringList lines;
    for (const QString &line : golden.split(u'\n')) {
        if (line.startsWith("Port = ") || line.startsWith("WindowPosition = "))
            continue;
        // Replaced and not skipped, so the position of the line and the form of its path are still
        // checked.
        if (line.startsWith("CapturePath = "))
            lines.append("CapturePath = " + QDir::toNativeSeparators(QDir::currentPath()));
        else
            lines.append(line);
    }
    return lines;
}

class WindowSettings : public ::testing::Test
{
protected:
    // Windows opened through the application are not the factory's: close them all here.
    void TearDown() override
    {
        // Responders set by the tests capture local variables by reference, and those are gone
        // once the test body has returned. The responder must be cleared before closing windows
        // could call it.
        FileChooser::setResponder(nullptr);
        factory.app().SuppressDialogs = true;
        // The list is a copy, so closing windows while walking it does not disturb the loop.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<winTerm *>(widget)) {
                window->core().settings().frame.PreventWindowClosure = false;
                window->close();
            }
        }
        // Comes after the loop, so that windows whose deletion was put off by closing are gone
        // before the next test looks through the top-level widgets.
        TerminalFactory::flushDeletes();
    }

    QString prefs() const { return Platform::applicationDataFolder(); }
    QString tempPath(const QString &name) const { return m_dir.filePath(name); }

    // A settings file in the test's folder.
    QString settingsFile(const QString &name, const QByteArray &text)
    {
        const QString path = tempPath(name);
        writeFile(path, text);
        return path;
    }

    // Members are destroyed in reverse order: the temporary folder goes first, then the factory.
    // TearDown has closed the windows by then.
    TerminalFactory factory;
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(WindowSettings, SaveAsDefaultOfAFreshWindowEqualsTheGoldenTextLineForLine)
{
    winTerm *window = factory.open();
    const QString title = window->windowTitle();
    // With the last argument true the text goes to the default settings path, so neither a title
    // nor an answer from a file chooser is needed.
    ASSERT_TRUE(window->SaveSettings(QString(), false, true));

    const QString path = SettingsFile::defaultSettingsPath(prefs());
    const QStringList actual = readFile(path).split(u'\n');
    const QStringList expected = goldenDefaultLines();
    // A fixed count catches a line lost from both the output and the golden file. A trailing line
    // break would count too, because split keeps the empty piece after it.
    ASSERT_EQ(actual.size(), 145);
    // Stops at the shorter list so that a missing line cannot lead past the end. The differing
    // lines are reported first and the unequal sizes after them.
    for (int i = 0; i < qMin(actual.size(), expected.size()); ++i)
        EXPECT_EQ(actual.at(i), expected.at(i)) << "line " << i + 1;
    EXPECT_EQ(actual.size(), expected.size());

    // Saving the defaults leaves the window as it was and says where the file is.
    EXPECT_EQ(window->windowTitle(), title);
    // An empty Document means that the window is still unsaved: the defaults file must not become
    // its own file.
    EXPECT_TRUE(window->core().flags().Document.isEmpty());
    const auto dialogs = factory.dialogs().entries();
    ASSERT_FALSE(dialogs.isEmpty());
    EXPECT_EQ(dialogs.last().value("message").toString(), "Default settings saved.");
    EXPECT_EQ(dialogs.last().value("explanation").toString(),
              QDir::toNativeSeparators(path) + " has been written successfully.");
}

TEST_F(WindowSettings, SaveAsDefaultIncludesThePortWhenThePreferenceAsks)
{
    winTerm *window = factory.open();
    // Set directly in the core, so no port has to exist or be opened on this machine.
    window->core().settings().connection.PortName = QStringLiteral("ttyS7");
    // The preference belongs to the application, not the window, and must be set before the save
    // that consults it.
    factory.app().Pref_DefaultIncludePort = true;
    ASSERT_TRUE(window->SaveSettings(QString(), false, true));
    const QString text = readFile(SettingsFile::defaultSettingsPath(prefs()));
    // The Port line comes ahead of BaudRate, which opens the text when the port is left out.
    EXPECT_TRUE(text.startsWith("Port = ttyS7\nBaudRate = 9600\n"));
    EXPECT_FALSE(text.contains("WindowPosition = "));
}

TEST_F(WindowSettings, BoundMembersAndHeldKeysReadAndWriteThroughTheSettings)
{
    winTerm *window = factory.open();
    EXPECT_EQ(window->core().settings().connection.BaudRate, 9600);
    EXPECT_EQ(window->core().settings().view.LocalEchoColor, QColor(0xAA, 0x33, 0x33));
    EXPECT_EQ(window->core().settings().view.TextFont, "Monaco");
    EXPECT_EQ(window->core().settings().stamps.RXDataTimeStampSeparator, " --> ");

    // Key names match whatever their case, but not their spacing: "baudrate" is accepted here,
    // while "Baud Rate" is unknown further down.
    EXPECT_TRUE(window->SetParameter("baudrate", "19200"));
    EXPECT_EQ(window->core().settings().connection.BaudRate, 19200);
    EXPECT_TRUE(window->SetParameter("DataBits", "7"));
    // The field holds a code and not the number of bits: the text 7 is stored as 2. Code that
    // reads the field must not take it for the text value.
    EXPECT_EQ(window->core().settings().connection.DataBits, 2);
    EXPECT_TRUE(window->SetParameter("AutoConnect", "true")); // held by the binding
    // AutoConnect is read back through the binding, unlike BaudRate, which is a plain member of
    // the core's settings.
    EXPECT_TRUE(window->settings().flag(SettingId::AutoConnect));
    EXPECT_TRUE(window->SetParameter("RefreshInterval", "250"));
    EXPECT_EQ(window->RefreshInterval(), 250);
    EXPECT_FALSE(window->core().flags().ScriptIsRunning);

    EXPECT_FALSE(window->SetParameter("NoSuchKey", "1"));
    EXPECT_FALSE(window->ParameterExists("Baud Rate"));
    // A line break in a value cannot add a second setting.
    EXPECT_TRUE(window->SetParameter("ChartTitle", "a\nBaudRate = 300"));
    EXPECT_EQ(window->core().settings().connection.BaudRate, 19200);
    // The rate is still 19200 and not 300, and it stands first because this form of the text has
    // no Port line.
    EXPECT_TRUE(window->RetrieveSettings(true, true).startsWith("BaudRate = 19200\n"));
}

TEST_F(WindowSettings, ToolbarAndKeepOnTopFollowTheirSettingsAtOnce)
{
    winTerm *window = factory.open();
    window->SetParameter("ShowToolbar", "false");
    // isHidden reports the toolbar's own state. isVisible would also depend on whether the window
    // around it is shown.
    EXPECT_TRUE(window->mWinTermToolBar()->isHidden());
    window->SetParameter("ShowToolbar", "true");
    EXPECT_FALSE(window->mWinTermToolBar()->isHidden());
    window->SetParameter("KeepOnTop", "true");
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(WindowSettings, LoadingLaysAFileOverTheDefaultSettings)
{
    // The defaults must be on disk before the window is opened, since loading reads them first and
    // then lays the file over them.
    writeFile(SettingsFile::defaultSettingsPath(prefs()),
              "BaudRate = 19200\nTxMacro = 1\tdefault one\nTxMacro = 2\tdefault two\n"
              "ChartTitle = from defaults\nKeywordFormat = default rule");
    // Mixes CRLF line ends, an unknown key and a line without an equals sign. None of them may
    // stop the load or raise a dialog.
    const QString path =
        settingsFile("Lab.BrenvaleSettings",
                     "DataBits = 7\r\nTxMacro = 1\tfile macro\r\nChartTitle = from file\r\n"
                     "Port = NULL\r\nUnknownKey = 5\r\nnot a setting line");
    winTerm *window = factory.app().ReadFolderItem(path, false);
    ASSERT_NE(window, nullptr);
    // The file does not mention BaudRate, so the 19200 of the defaults shows through.
    EXPECT_EQ(window->core().settings().connection.BaudRate, 19200);
    EXPECT_EQ(window->core().settings().connection.DataBits, 2);
    EXPECT_EQ(window->settings().text(SettingId::ChartTitle), "from file");
    // A repeated key is replaced as a whole once the file names it. The defaults hold macros 1 and
    // 2 and the file only macro 1, so "default two" goes too and one entry is left.
    EXPECT_EQ(window->settings().list(SettingId::TxMacro), QStringList{"1\tfile macro"});
    // The file has no KeywordFormat line, so the one rule from the defaults stays.
    EXPECT_EQ(window->settings().list(SettingId::KeywordFormat).size(), 1);
    EXPECT_EQ(window->windowTitle(), "Lab.BrenvaleSettings");
    EXPECT_EQ(window->core().flags().Document, QFileInfo(path).absoluteFilePath());
    // Filling a window from a file is not an edit, so nothing is left to save.
    EXPECT_FALSE(window->ContentsChanged());
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());

    // The same file asked for again brings the same window forward.
    EXPECT_EQ(factory.app().ReadFolderItem(path, false), window);
}

TEST_F(WindowSettings, UnreadableOrMissingFilesWarnAndMakeNoWindow)
{
    // A folder with a settings file's name exists but cannot be read as a file. This fails for any
    // user, whereas removed read permission would not stop an administrator.
    QDir(m_dir.path()).mkdir("folder.BrenvaleSettings");
    winTerm *window = factory.open();
    const QString title = window->windowTitle();
    EXPECT_FALSE(window->LoadSettings(tempPath("folder.BrenvaleSettings"), false));
    // A failed load must leave title and document alone, or a later save would aim at a file that
    // was never read.
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_TRUE(window->core().flags().Document.isEmpty());
    const auto dialogs = factory.dialogs().entries();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.first().value("message").toString(), "Error reading settings file.");

    EXPECT_EQ(factory.app().ReadFolderItem(tempPath("missing.BrenvaleSettings"), false), nullptr);
    // Cleared so that the single dialog counted below belongs to OpenRecentDocument alone.
    factory.dialogs().clear();
    factory.app().OpenRecentDocument(tempPath("missing.BrenvaleSettings"));
    const auto recent = factory.dialogs().entries();
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent.first().value("message").toString(), "Error opening settings file.");
}

TEST_F(WindowSettings, SaveAsWritesTheChosenFileAndSaveRewritesItWithoutAsking)
{
    winTerm *window = factory.open();
    window->SetParameter("ChartTitle", QString::fromUtf8("Messung \xC3\xBC"));
    window->setContentsChanged(true);
    QString offered;
    int asked = 0;
    // Captures by reference, so the test can count the questions and see the name that was
    // offered.
    FileChooser::setResponder([&](FileChooser::Kind, const QString &, const QString &start) {
        ++asked;
        offered = start;
        return tempPath("Saved.BrenvaleSettings");
    });
    // The asterisk must not reach the file name: "Bench*" is offered as "Bench.BrenvaleSettings".
    window->setWindowTitle("Bench*");
    ASSERT_TRUE(window->SaveSettings(window->windowTitle(), true, false));
    EXPECT_EQ(offered, "Bench.BrenvaleSettings");
    EXPECT_EQ(window->windowTitle(), "Saved.BrenvaleSettings");
    EXPECT_FALSE(window->ContentsChanged());

    window->SetParameter("BaudRate", "57600");
    window->DoSave();
    // The count stays at 1 because the window has a file of its own since the first save, so
    // DoSave does not ask again.
    EXPECT_EQ(asked, 1);
    // A second window reads the file, so the values checked come from disk and not from the memory
    // of the first. The umlaut shows that the text survives as UTF-8.
    winTerm *copy = new winTerm;
    ASSERT_TRUE(copy->LoadSettings(tempPath("Saved.BrenvaleSettings"), false));
    EXPECT_EQ(copy->core().settings().connection.BaudRate, 57600);
    EXPECT_EQ(copy->settings().text(SettingId::ChartTitle), QString::fromUtf8("Messung \xC3\xBC"));
    copy->close();
}

TEST_F(WindowSettings, CancelledSaveDialogChangesNothing)
{
    winTerm *window = factory.open();
    const QString title = window->windowTitle();
    // An empty path is the chooser's sign for Cancel. The save must then return false before it
    // touches the title or the document.
    FileChooser::setResponder(
        [](FileChooser::Kind, const QString &, const QString &) { return QString(); });
    EXPECT_FALSE(window->SaveSettings(title, false, false));
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_TRUE(window->core().flags().Document.isEmpty());
}

TEST_F(WindowSettings, MissingSerialPortAsksUnlessSwitchedOffAndKeepsAutoConnectBack)
{
    struct Case
    {
        QByteArray extra;
        int dialogs;
    };
    // The two files differ only in SkipPortCheck, so the dialog count shows the effect of that key
    // alone.
    const QList<Case> cases = {{"", 1}, {"SkipPortCheck = true\n", 0}};
    for (const Case &c : cases) {
        // The factory keeps its dialogs across the loop, and the second case expects none.
        factory.dialogs().clear();
        const QString path = settingsFile("Gone.BrenvaleSettings",
                                          "Port = ttyNoSuchPort9\nAutoConnect = true\n" + c.extra);
        auto *window = new winTerm;
        ASSERT_TRUE(window->LoadSettings(path, false));
        const auto dialogs = factory.dialogs().entries();
        ASSERT_EQ(dialogs.size(), c.dialogs);
        if (c.dialogs) {
            EXPECT_EQ(dialogs.first().value("message").toString(),
                      "The serial port \"ttyNoSuchPort9\" is not available.");
        }
        // Holds in both cases: switching off the question does not make the port present, so the
        // window still notes it as lost.
        EXPECT_TRUE(window->core().link().LostPort);
        window->close();
    }
}

TEST_F(WindowSettings, AutoConnectFileConnectsToALoopbackServer)
{
    // Created before the file is written, because the file needs its port number, and the
    // connection starts as soon as the file is loaded.
    LoopbackServer server(false);
    const QString path = settingsFile(
        "Loop.BrenvaleSettings",
        QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\nConnectionTimeout = 2\n")
            .arg(server.port())
            .toUtf8());
    winTerm *window = factory.app().ReadFolderItem(path, false);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(server.waitForClient(10000));
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());
}

TEST_F(WindowSettings, SessionFileOpensEachWindowWithItsTitle)
{
    _InitFileTypes(); // as the start-up does: documents are known by their type
    const QString first = settingsFile("First.BrenvaleSettings", "Port = NULL\nBaudRate = 300");
    const QString second = settingsFile("Second.BrenvaleSettings", "Port = NULL\nBaudRate = 600");
    const QString session = tempPath("Pair.BrenvaleSession");
    // Ends with a line that has no tab. It names no file and must be passed over without spoiling
    // the two good lines before it.
    writeFile(session, ("First.BrenvaleSettings\t" + first + "\nSecond.BrenvaleSettings\t" +
                        second + "\nbroken line\n")
                           .toUtf8());
    factory.app().Event_OpenDocument(session);
    EXPECT_EQ(factory.app().SessionDocument, session);
    // Opening a session hands no windows back to the test, so they are looked up among the
    // top-level widgets by title.
    QStringList titles;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<winTerm *>(widget))
            titles.append(window->windowTitle());
    }
    EXPECT_TRUE(titles.contains("First.BrenvaleSettings"));
    EXPECT_TRUE(titles.contains("Second.BrenvaleSettings"));
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<winTerm *>(widget))
            window->close();
    }
}

TEST_F(WindowSettings, HostileFilesLoadWhatTheyCanIntoAWindow)
{
    QByteArray garbage;
    // A fixed seed gives the same bytes on each run, so a failure can be repeated. Unsigned
    // arithmetic wraps by definition: the first step turns 7 into 3429651764, and bits 16 to 23 of
    // that give the byte 108.
    quint32 seed = 7;
    for (int i = 0; i < 64 * 1024; ++i) {
        seed = seed * 1103515245u + 12345u;
        garbage.append(char(seed >> 16));
    }
    struct Case
    {
        const char *name;
        QByteArray text;
    };
    // BaudRate is the probe for lines that survive. It follows the bad part, except in the
    // truncated text, where it precedes the cut. The huge buffer size is one more than a signed
    // 32-bit number can hold.
    const QList<Case> cases = {
        {"truncated", "Port = NULL\nBaudRate = 4800\nDataBi"},
        {"binary garbage", "Port = NULL\n" + garbage + "\nBaudRate = 4800"},
        {"10 MB line", "Port = NULL\n" + QByteArray(10 * 1024 * 1024, 'A') + "\nBaudRate = 4800"},
        {"long value", "Port = NULL\nChartTitle = " + QByteArray(10000, 'x') + "\nBaudRate = 4800"},
        {"huge buffer", "Port = NULL\nRXBufferSize = 2147483648\nBaudRate = 4800"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            settingsFile(QString::fromLatin1(c.name) + ".BrenvaleSettings", c.text);
        auto *window = new winTerm;
        ASSERT_TRUE(window->LoadSettings(path, false));
        EXPECT_EQ(window->core().settings().connection.BaudRate, 4800);
        // A size that wrapped around on its way into a 32-bit field would show up here as
        // negative.
        EXPECT_GT(window->core().settings().receive.RXBufferSize, 0);
        window->close();
    }
}

TEST_F(WindowSettings, ReceiveBufferSizeResizesTheRealBufferKeepingTheNewestBytes)
{
    const QString path =
        settingsFile("Small.BrenvaleSettings", "Port = NULL\nRXBufferSize = 100\n");
    winTerm *window = factory.app().ReadFolderItem(path, false);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->core().RXBuffer());
    EXPECT_EQ(window->core().RXBuffer()->Size(), 100);
    EXPECT_EQ(window->core().settings().receive.RXBufferSize, 100);

    // Sixteen bytes fit into the 100, so nothing is lost before the first resize.
    window->core().RXBuffer()->Append("0123456789abcdef");
    struct Case
    {
        const char *line;
        int size;
        QByteArray held;
    };
    // The rows build on each other and their order matters. Size 6 keeps "abcdef", size 0 is held
    // at 1 and keeps "f", and growing to 5000 does not bring back what was cut off.
    const Case cases[] = {
        {"RXBufferSize = 6", 6, "abcdef"},
        {"RXBufferSize = 0", 1, "f"},
        {"RXBufferSize = -5", 1, "f"},
        {"RXBufferSize = 5000", 5000, "f"},
    };
    for (const Case &c : cases) {
        window->ApplySettings(c.line);
        EXPECT_EQ(window->core().RXBuffer()->Size(), c.size) << c.line;
        EXPECT_EQ(window->core().settings().receive.RXBufferSize, c.size) << c.line;
        EXPECT_EQ(window->core().RXBuffer()->Data(), c.held) << c.line;
    }
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());

    // Memory that cannot be had: one warning, and the buffer as it was.
    window->core().RXBuffer()->Append("xyz");
    // Returns the size in force, not the one asked for: after the refusal that is still the 5000
    // of the last row.
    EXPECT_EQ(window->ResizeRXBuffer(std::numeric_limits<qint64>::max()), 5000);
    // The "f" left by the resizes plus the new "xyz": a failed request must not drop or reorder
    // data.
    EXPECT_EQ(window->core().RXBuffer()->Data(), "fxyz");
    const auto shown = factory.dialogs().entries();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).value("title").toString(), "Brenvale - Warning");
    EXPECT_EQ(shown.at(0).value("message").toString(), "Out of Memory.");
}

// Infinity in a settings file is held at the nearer limit, as 1e400 is; text that is no number
// reads as before. The largest size costs no memory until data come.
TEST_F(WindowSettings, ReceiveBufferSizesBeyondTheRangeAreHeldAtTheNearerLimit)
{
    struct Case
    {
        const char *value;
        int size;
    };
    // The value 9223372036854775808 is one more than a signed 64-bit number can hold, and it goes
    // to the upper limit instead of wrapping. "info" only begins like infinity, so it counts as
    // text and gives 1, as "abc" does.
    const Case cases[] = {
        {"inf", 2147483647},
        {"+Infinity", 2147483647},
        {"INF", 2147483647},
        {"1e400", 2147483647},
        {"2147483647", 2147483647},
        {"9223372036854775808", 2147483647},
        {"-inf", 1},
        {"-infinity", 1},
        {"nan", 1},
        {"abc", 1},
        {"info", 1},
        {"2500", 2500},
    };
    // 20 MiB, or 20971520 bytes: room for what a window itself needs, yet far below the 2 GiB that
    // the largest size would take if it were reserved at once.
    constexpr qint64 slack = 20 << 20;
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        // A new name for each case, because asking for a file that is already open brings its
        // window forward instead of loading the text.
        const QString path = settingsFile(QStringLiteral("Size%1.BrenvaleSettings").arg(index++),
                                          QByteArray("Port = NULL\nRXBufferSize = ") + c.value);
        const qint64 before = ProcessMemory::allocatedBytes();
        winTerm *window = factory.app().ReadFolderItem(path, false);
        ASSERT_NE(window, nullptr);
        EXPECT_LT(ProcessMemory::allocatedBytes() - before, slack);
        EXPECT_EQ(window->core().settings().receive.RXBufferSize, c.size);
        EXPECT_EQ(window->core().RXBuffer()->Size(), c.size);
        // Applied to a window that holds data, the size keeps them and costs nothing either.
        window->core().RXBuffer()->Append(QByteArray(5000, 'd'));
        // Brings the buffer down to at most 100 bytes, so the next size is applied from a small
        // and known state.
        window->ApplySettings("RXBufferSize = 100");
        const qint64 holding = ProcessMemory::allocatedBytes();
        window->ApplySettings(QStringLiteral("RXBufferSize = ") + QLatin1String(c.value));
        EXPECT_LT(ProcessMemory::allocatedBytes() - holding, slack);
        EXPECT_EQ(window->core().settings().receive.RXBufferSize, c.size);
        // Traced for 2500: the 5000 bytes shrink to 2500, then to 100, and growing again leaves
        // 100. For a size of 1 a single byte is left from the start, so the smaller of size and
        // 100 is what remains.
        EXPECT_EQ(window->core().RXBuffer()->Data(), QByteArray(std::min(c.size, 100), 'd'));
        window->close();
    }
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());
}

TEST_F(WindowSettings, WindowsOpenAtQuitComeBackAsTheLastSession)
{
    App &app = factory.app();
    // Preference, store and hooks must be in place before the windows open and close, since the
    // session is gathered from them.
    app.Pref_RestoreLastSession = true;
    app.mSessionStore = std::make_unique<SessionStore>();
    App::installSettingsHooks();
    App::recentFilesHook().create();

    const QString saved = settingsFile("Saved.BrenvaleSettings", "Port = NULL\nBaudRate = 2400");
    winTerm *fromFile = app.ReadFolderItem(saved, false);
    ASSERT_NE(fromFile, nullptr);
    winTerm *scratch = factory.open();
    scratch->setWindowTitle(QString::fromUtf8("Scratch \xC3\xA9"));
    scratch->SetParameter("Port", "NULL");
    scratch->SetParameter("BaudRate", "1200");
    EXPECT_TRUE(fromFile->Close(true));
    EXPECT_TRUE(scratch->Close(true));
    // The windows are closed before the session is saved, as at a real quit. SaveLastSession
    // therefore cannot rely on open windows and needs what was noted earlier.
    TerminalFactory::flushDeletes();
    ASSERT_TRUE(app.mSessionStore->SaveLastSession());

    // A new store remembers nothing of the first, so what it restores has to come from what was
    // saved. This plays the part of the next start.
    app.mSessionStore = std::make_unique<SessionStore>();
    App::recentFilesHook().create();
    ASSERT_TRUE(app.mSessionStore->LoadLastSession());
    QMap<QString, winTerm *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Windows still on their way out are passed over, so an old one cannot be mistaken for its
        // restored successor of the same title.
        if (auto *window = qobject_cast<winTerm *>(widget); window && !window->isClosing())
            windows.insert(window->windowTitle(), window);
    }
    // Must be fatal: value() gives a null pointer for a missing title, and the next line would
    // dereference it.
    ASSERT_TRUE(windows.contains("Saved.BrenvaleSettings"));
    EXPECT_EQ(windows.value("Saved.BrenvaleSettings")->core().settings().connection.BaudRate, 2400);
    const QString scratchTitle = QString::fromUtf8("Scratch \xC3\xA9");
    ASSERT_TRUE(windows.contains(scratchTitle));
    EXPECT_EQ(windows.value(scratchTitle)->core().settings().connection.BaudRate, 1200);
    // The scratch window was never saved by the user, so it must come back with its content but
    // without a document.
    EXPECT_TRUE(windows.value(scratchTitle)->core().flags().Document.isEmpty());
    for (winTerm *window : windows)
        window->close();
    // The hook is shared by the whole process, so it is emptied here and does not act in later
    // tests.
    App::recentFilesHook() = App::RecentFilesHook();
}

TEST_F(WindowSettings, SaveSessionSavesUnsavedWindowsFirstThenWritesEveryDocument)
{
    App &app = factory.app();
    const QString saved = settingsFile("Kept.BrenvaleSettings", "Port = NULL");
    ASSERT_NE(app.ReadFolderItem(saved, false), nullptr);
    winTerm *unsaved = factory.open();
    unsaved->SetParameter("Port", "NULL");
    QStringList asked;
    // Both questions arrive at the same responder, and the dialog title tells them apart. The
    // recorded list also keeps their order.
    FileChooser::setResponder([&](FileChooser::Kind, const QString &title, const QString &start) {
        asked.append(title + "|" + start);
        return title == "Save Brenvale Session" ? tempPath("Both.BrenvaleSession")
                                                : tempPath("New.BrenvaleSettings");
    });
    ASSERT_TRUE(app.DoSaveSession(false));
    ASSERT_EQ(asked.size(), 2);
    // The session question comes last, after the unsaved window has received its file; a session
    // line needs a path to point to.
    EXPECT_TRUE(asked.last().endsWith("|CurrentSession.BrenvaleSession"));
    EXPECT_EQ(app.SessionDocument, tempPath("Both.BrenvaleSession"));
    const QString text = readFile(tempPath("Both.BrenvaleSession"));
    EXPECT_TRUE(text.contains("Kept.BrenvaleSettings\t" + saved));
    EXPECT_TRUE(text.contains("New.BrenvaleSettings\t" + tempPath("New.BrenvaleSettings")));

    // Saving again writes over the current session file without asking.
    ASSERT_TRUE(app.DoSaveSession(false));
    // Both windows and the session now have files, so the count stays at 2.
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(WindowSettings, SaveSessionWithNoSavedWindowIsRefused)
{
    // Without a current session file and with no window opened here, there is neither a target nor
    // anything to list. The refusal must say so in a single dialog.
    factory.app().SessionDocument.clear();
    EXPECT_FALSE(factory.app().DoSaveSession(false));
    const auto dialogs = factory.dialogs().entries();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.first().value("message").toString(), "Session cannot be saved");
}
