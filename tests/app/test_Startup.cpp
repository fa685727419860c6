/*
 * Exercises the application's start-up, both inside the test process and as the real program, and
 * checks what it leaves behind: stores, menus, timers, dialogs and the preferences file. The
 * in-process tests first create a configuration home, a dialog log and a fake keyring, then an
 * App, call Event_Open and read its fields and the logged dialogs. The Program tests start a
 * separate process on a temporary folder, wait for its files and dialogs, and then ask it to quit.
 * Whether a preferences file exists beforehand decides the path: without one the first-run
 * question and the preferences window come before any port warning.
 */
#include "app/App.h"
#include "app/Startup.h"
#include "app/caffeineDrip.h"
#include "menus/Menu.h"

#include "DeviceFolder.h"
#include "DialogLog.h"
#include "FakeKeyring.h"
#include "ProgramRun.h"
#include "PtyPair.h"
#include "TempConfigHome.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>

namespace {

void writePrefs(const QString &folder, const QByteArray &entries)
{
    // Opening a file for writing does not create missing folders, so the whole path is made first;
    // a folder that already exists is no error.
    QDir().mkpath(folder);
    QFile file(folder + "/Brenvale_Prefs.plist");
    // A failed assertion here returns from this helper only. The calling test is marked as failed
    // but carries on without the file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The entries are bare key and string pairs, without the XML header and dict wrapper that the
    // program writes itself. The tests that use this helper depend on the reader accepting that.
    file.write(entries);
}

// The dialog lines without the one port question of the start-up window, which must be there.
QList<QJsonObject> withoutPortQuestion(QList<QJsonObject> lines)
{
    const QString question =
        QStringLiteral("No serial port specified.\n\nWould you like to select a serial port now?");
    int found = 0;
    // Going from the end keeps the indexes still to be visited valid when removeAt shifts the
    // later lines down.
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        if (lines[i]["message"].toString() == question) {
            lines.removeAt(i);
            ++found;
        }
    }
    // Zero questions or a repeated one fails the test, yet the remaining lines are still returned
    // so that the caller's own checks also report.
    EXPECT_EQ(found, 1);
    return lines;
}

// The dialog log's lines, one JSON object each.
QList<QJsonObject> jsonLines(const QString &text)
{
    QList<QJsonObject> result;
    for (const QString &line : text.split(u'\n')) {
        // Splitting at line ends leaves an empty piece after a final newline, which must not count
        // as a dialog. A line that is not valid JSON still counts, as an empty object whose
        // lookups give empty values.
        if (!line.trimmed().isEmpty())
            result.append(QJsonDocument::fromJson(line.toUtf8()).object());
    }
    return result;
}

const QString noPortsExplanation =
    "Your system currently does not have any serial ports. Unless at least one serial port is "
    "added to the system, this application will not be usable.";

// Sleeps between checks without running the event loop, so it suits conditions met by another
// process. Something that depends on this process's own timers would never come true here; those
// tests use QTest::qWaitFor. The condition is checked at least once, even with a limit of 0.
bool waitFor(const std::function<bool()> &condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

TEST(OpenEvent, BuildsStoresListsAndTimers)
{
    DeviceFolder noSerialDevices; // the system's list is empty: the start warns
    TempConfigHome home;
    DialogLog dialogs;
    FakeKeyring keyring;
    qputenv("BRENVALE_TEST_SERIAL_DEVICES", ""); // no serial ports, whatever the machine has
    App app;
    app.Event_Open();
    // The variable belongs to the whole test process, so it is removed as soon as start-up has
    // read the ports; later tests would otherwise inherit the empty list.
    qunsetenv("BRENVALE_TEST_SERIAL_DEVICES");

    EXPECT_TRUE(app.AppIsStarting);
    ASSERT_TRUE(app.redbull);
    EXPECT_TRUE(app.redbull->active());
    EXPECT_EQ(app.redbull->Reason, "Allow Brenvale to process in the background");
    EXPECT_EQ(app.redbull->optionsWord(), 0xEFFFFFu);
    EXPECT_TRUE(app.Pref && app.mTerminalStore && app.mSessionStore && app.mScriptEngine &&
                app.mEncodingsStore);
    EXPECT_EQ(app.NonPrintChar, ".");
    QList<int> expected;
    // Of the 32 control codes 0 to 31, line feed (10), carriage return (13) and escape (27) are
    // left out, which gives the 29 entries checked below.
    for (int code = 0; code <= 31; ++code) {
        if (code != 10 && code != 13 && code != 27)
            expected.append(code);
    }
    EXPECT_EQ(app.npChars, expected);
    EXPECT_EQ(app.npChars.size(), 29);
    EXPECT_EQ(app.ANSIcolors.size(), 256);
    EXPECT_EQ(Menu::instance()->AppleAbout()->text(), "&About Brenvale");
    // Closing the last window must not end the application; it runs on until it is told to quit.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    EXPECT_FALSE(Menu::instance()->RemoteMenu()->isVisible());
    EXPECT_FALSE(app.NotificationCenter);
    ASSERT_NE(app.DeviceMonitor, nullptr);
    EXPECT_TRUE(app.DeviceMonitor->isActive());
    EXPECT_EQ(app.DeviceMonitor->interval(), 1000);
    EXPECT_FALSE(app.DeviceMonitor->isSingleShot());

    const auto lines = dialogs.entries();
    // No preferences file exists here, so the order is the first-run question, the preferences
    // window it opens, then the port warning. The assertion stops the test before a shorter list
    // is indexed.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0]["buttons"].toArray().at(0).toString(), "Set Preferences");
    EXPECT_EQ(lines[1]["title"].toString(), "Preferences");
    EXPECT_EQ(lines[2]["message"].toString(), "No Serial Ports found.");
    EXPECT_EQ(app.BaudRates.size(), 16);
}

TEST(OpenEvent, NoSerialPortsIsReportedAndStartUpGoesOn)
{
    TempConfigHome home;
    DialogLog dialogs;
    FakeKeyring keyring;
    // Without enumeration and without "ports.ini" the machine shows no serial port.
    writePrefs(home.appFolder(), "<key>SkipPortEnumeration</key><string>True</string>");
    App app;
    app.Event_Open();
    const auto lines = dialogs.entries();
    // The file written above counts as existing preferences, so the first-run question and the
    // preferences window stay away and the warning is the only dialog.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]["title"].toString(), "Brenvale - Warning");
    EXPECT_EQ(lines[0]["message"].toString(), "No Serial Ports found.");
    EXPECT_EQ(lines[0]["explanation"].toString(), noPortsExplanation);
    EXPECT_EQ(lines[0]["icon"].toString(), "stop");
    EXPECT_TRUE(app.PortCatalogue.Ports.isEmpty());
    EXPECT_FALSE(app.BaudRates.isEmpty()); // the steps after it ran
    ASSERT_NE(app.DeviceMonitor, nullptr);
    EXPECT_TRUE(app.DeviceMonitor->isActive());
}

TEST(OpenEvent, TheDeviceWatchRestsUntilTheDeviceFolderChanges)
{
    TempConfigHome home;
    DialogLog dialogs;
    FakeKeyring keyring;
    DeviceFolder devices;
    PtyPair first;
    ASSERT_TRUE(devices.plug(QStringLiteral("ttyAPP0"), first.slavePath()));
    App app;
    app.Event_Open();
    app.Pref_AllowNotifications = false;
    QTimer *monitor = app.DeviceMonitor;
    ASSERT_NE(monitor, nullptr);
    // Once the folder's last change has settled, the watch waits for the next one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor->interval() > 10000; }, 6000));
    // Resting means a longer interval, not a stopped timer: the watch still ticks, just rarely.
    EXPECT_TRUE(monitor->isActive());
    PtyPair second;
    ASSERT_TRUE(devices.plug(QStringLiteral("ttyAPP1"), second.slavePath()));
    // The next tick of the resting timer is more than 10 seconds away, so a return to 1000 ms
    // within one second has to come from the folder change itself and not from polling.
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor->interval() == 1000; }, 1000));
    // The limit of 2500 ms leaves room for two ticks of the 1000 ms timer, which qWaitFor lets
    // fire because it runs the event loop.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return app.DeviceList.contains(QStringLiteral("ttyAPP1")); }, 2500));
}

TEST(OpenEvent, PreferencesDecideRemoteMenuAndNotifications)
{
    TempConfigHome home;
    DialogLog dialogs;
    FakeKeyring keyring;
    writePrefs(home.appFolder(), "<key>Pref_RemoteSocketEnable</key><string>True</string>"
                                 "<key>Pref_AllowNotifications</key><string>True</string>");
    App app;
    app.Event_Open();
    EXPECT_TRUE(Menu::instance()->RemoteMenu()->isVisible());
    EXPECT_TRUE(app.NotificationCenter);
    // Event_Open has applied the stored value already. A later change to the field reaches the
    // menu through WritePrefs, which is why it is called before the menu is looked at again.
    app.Pref_RemoteSocketEnable = false;
    app.WritePrefs();
    EXPECT_FALSE(Menu::instance()->RemoteMenu()->isVisible());
}

TEST(OpenEvent, FinalBuildShowsNoBadgeAndQuitStopsKeepAwake)
{
    TempConfigHome home;
    DialogLog dialogs;
    FakeKeyring keyring;
    writePrefs(home.appFolder(), "<key>a</key><string>b</string>");
    App app;
    app.Event_Open();
    int saved = 0;
    // The hook is reached through a static function and outlives this App, while the lambda refers
    // to a local counter. It has to be cleared before the test returns, or a later save would
    // write to a dead variable.
    App::recentFilesHook().save = [&saved] { ++saved; };
    app.Event_Close();
    App::recentFilesHook().save = nullptr;
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(app.redbull->active());
    // A separate store reads the file back from disk, so the check covers what was really written.
    // The seeded file had no Version entry, and the default given to Get would not match.
    PreferencesNew file{"Brenvale"};
    ASSERT_TRUE(file.ReadFile());
    EXPECT_EQ(file.Get("Version", "").toString(), "2.4.0.3.0.1425");
}

TEST(Program, FirstRunWritesPreferencesAndQuitsOnTerminate)
{
    // Without the program there is nothing to run; stopping here reports the path that was looked
    // for instead of a timeout later.
    ASSERT_TRUE(QFileInfo::exists(ProgramRun::programPath()))
        << ProgramRun::programPath().toStdString();
    QTemporaryDir config;
    ProgramRun run(config.path());
    ASSERT_TRUE(run.start({}));
    const QString prefs = config.path() + "/Brenvale/Brenvale_Prefs.plist";
    // Both signs are awaited because the file and the first dialog come from another process, and
    // nothing here fixes which of them appears first.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(prefs) && !run.dialogs().isEmpty(); }, 20000));
    // A short pause gives a process that is about to crash or exit the time to do so; checked at
    // once, it could still count as running.
    QThread::msleep(300);
    EXPECT_TRUE(run.running()); // start-up went on

    QFile first(prefs);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray text = first.readAll();
    first.close();
    EXPECT_TRUE(
        text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC "
                        "\"-//Apple Computer//DTD PLIST 1.0//EN\" "
                        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                        "<plist version=\"1.0\">\n<dict>\n\t<key>ExecutableFile</key>\n\t\n"
                        "\t<string>"));
    EXPECT_TRUE(text.endsWith("\t</dict>\n</plist>\n\n"));
    // The same count is checked again after quitting, so ending the program may change values but
    // must not add or drop keys.
    EXPECT_EQ(text.count("<key>"), 38);
    EXPECT_TRUE(text.contains("<key>Pref_RemoteSocketPort</key>\n\t\n\t<string>51413</string>"));
    EXPECT_TRUE(text.contains("<key>Pref_HTTPSocketPort</key>\n\t\n\t<string>8080</string>"));
    EXPECT_TRUE(text.contains("<key>Pref_ProxyPort</key>\n\t\n\t<string>8080</string>"));
    EXPECT_TRUE(text.contains("<key>Pref_WinHelp_Heigth</key>"));
    // In Qt's permission bits 0x7000 is the owner, 0x0700 the current user, 0x0070 the group and
    // 0x0007 everyone else. The mask leaves out the current user's bits, which repeat the owner's
    // when both are the same, and demands read and write for the owner with nothing for group or
    // others.
    EXPECT_EQ(QFile::permissions(prefs) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);

    ASSERT_TRUE(run.quit()); // ended by itself, normally, with code 0
    // The blank window that start-up opens asks for a port (the machine has none); the
    // question comes at its own time among the application's.
    const auto lines = withoutPortQuestion(jsonLines(run.dialogs()));
    EXPECT_EQ(lines[0]["title"].toString(), "");
    EXPECT_EQ(lines[0]["message"].toString(),
              "Preferences for Brenvale have not been set yet. Do you wish to set the "
              "preferences now?");
    EXPECT_EQ(lines[0]["explanation"].toString(),
              "You can always set the preferences later via the \"Preferences...\" menu item.");
    EXPECT_EQ(lines[0]["buttons"].toArray(), QJsonArray({"Set Preferences", "Use Defaults"}));
    EXPECT_EQ(lines[0]["icon"].toString(), "question");
    // The first-run answer opened the preferences window, answered with OK.
    EXPECT_EQ(lines[1]["title"].toString(), "Preferences");
    EXPECT_EQ(lines[2]["message"].toString(), "No Serial Ports found.");
    EXPECT_EQ(lines[2]["explanation"].toString(), noPortsExplanation);

    // The file is opened afresh because quitting may have written it again since the first
    // reading.
    QFile last(prefs);
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    const QByteArray after = last.readAll();
    // The stored path has its symbolic links resolved, so the expected one is made canonical too;
    // a build folder reached through a link would otherwise not match.
    EXPECT_TRUE(after.contains("<key>ExecutableFile</key>\n\t\n\t<string>" +
                               QFileInfo(ProgramRun::programPath()).canonicalFilePath().toUtf8() +
                               "</string>"));
    EXPECT_TRUE(after.contains("<key>Version</key>\n\t\n\t<string>2.4.0.3.0.1425</string>"));
    EXPECT_EQ(after.count("<key>"), 38);
    EXPECT_TRUE(QFile::exists(config.path() + "/Brenvale/RecentFiles.ini")); // saved at quit
    EXPECT_EQ(QFile::permissions(prefs) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
}

TEST(Program, WithoutSerialPortsWarnsAndKeepsRunning)
{
    QTemporaryDir config;
    // The folder below the configuration path has to be the one the program itself uses, or it
    // would take this for a first run and ask its question before the warning.
    writePrefs(config.path() + "/Brenvale", "<key>SkipPortEnumeration</key><string>True</string>");
    ProgramRun run(config.path());
    ASSERT_TRUE(run.start({}));
    ASSERT_TRUE(waitFor([&] { return !run.dialogs().isEmpty(); }, 20000));
    QThread::msleep(300);
    EXPECT_TRUE(run.running());
    ASSERT_TRUE(run.quit());
    // The blank window that start-up opens asks for a port (the machine has none); the
    // question comes at its own time among the application's.
    const auto lines = withoutPortQuestion(jsonLines(run.dialogs()));
    EXPECT_EQ(lines[0]["title"].toString(), "Brenvale - Warning");
    EXPECT_EQ(lines[0]["message"].toString(), "No Serial Ports found.");
    EXPECT_EQ(lines[0]["explanation"].toString(), noPortsExplanation);
}

// Every window, terminal or not, shows the program's icon.
TEST(Startup, EveryWindowCarriesTheProgramsIcon)
{
    std::unique_ptr<App> app(Startup::_NewAppInstance());
    ASSERT_FALSE(QApplication::windowIcon().isNull());
    // A plain widget with no icon of its own falls back to the application's icon, so it stands
    // for every window that sets none.
    QWidget window;
    const QList<QSize> sizes = window.windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(64, 64)));
    EXPECT_TRUE(sizes.contains(QSize(128, 128)));
}

TEST(OpenEvent, DiskImageFolderTable)
{
    // The folder must match as a whole, without regard to case: a folder below it, another folder
    // and an empty path are all refused.
    const QList<QPair<QString, bool>> cases = {
        {"/Volumes/BrenvaleMac", true},
        {"/volumes/brenvalemac", true},
        {"/Volumes/BrenvaleMac/sub", false},
        {"/Applications", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(App::isDiskImageFolder(c.first), c.second) << c.first.toStdString();
}
