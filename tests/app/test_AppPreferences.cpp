/*
 * Exercises how App reads, writes and resets its preferences, working on a real plist in the
 * folder TempConfigHome supplies. Tests typically seed the file with writeAll and entry, call
 * ReadPrefs, look at App's fields, then call WritePrefs and inspect the result as raw text or
 * through a separate PreferencesNew. Dialogs are logged and answered without a user, and
 * FakeKeyring stands in for the desktop's password store. The fixture also controls whether Shift
 * appears held, which makes ReadPrefs offer a reset when a file exists.
 */
#include "app/App.h"
#include "common/EncodingUtils.h"
#include "platform/MessageDialog.h"
#include "stores/RecentFiles.h"
#include "stores/SessionStore.h"

#include "DialogLog.h"
#include "FakeKeyring.h"
#include "TempConfigHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty bytes, just like an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Missing parent folders are made first; FailedResetReportsAndGoesOnWithDefaults relies on this to
// get a folder where a file is expected. A failed ASSERT leaves this helper only, and the calling
// test goes on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Makes a bare fragment without a plist header, and puts the value in unescaped. The reader has to
// cope with both, as with the raw ampersand in StoredValuesAreTakenAsTheyStand.
QByteArray entry(const QByteArray &key, const QByteArray &value)
{
    return "<key>" + key + "</key><string>" + value + "</string>\n";
}

// Compared as a list, so both the order and the exact spelling count, Pref_WinHelp_Heigth
// included. Some keys lack the prefix their App field has: Pref_UserEmail is stored as UserEmail.
// Renaming a key here without the program fails the first-run test.
const QStringList allKeys = {
    "ExecutableFile",
    "Version",
    "Pref_WinHelp_Left",
    "Pref_WinHelp_Top",
    "Pref_WinHelp_Width",
    "Pref_WinHelp_Heigth",
    "Pref_AutoRefreshSerialPorts",
    "Pref_RestoreLastSession",
    "Pref_SkipSave",
    "Pref_AutoSave",
    "Pref_SmartPause",
    "Pref_DefaultIncludePort",
    "Pref_DefaultIncludeWindowPos",
    "Pref_TxMacroUseFkeys",
    "Pref_HelpUseBrowser",
    "Pref_UseScrollKeys",
    "DisableShortCuts",
    "Pref_AllowNotifications",
    "Pref_PrintMode",
    "Pref_AvoidUIFlicker",
    "Pref_DateTimeFormat",
    "Pref_RemoteSocketEnable",
    "Pref_RemoteSocketPort",
    "Pref_HTTPSocketEnable",
    "Pref_HTTPSocketPort",
    "Pref_AppleScriptEnable",
    "Pref_UpdateCheck",
    "Pref_UpdateCheckBeta",
    "Pref_UseProxy",
    "Pref_ProxyIP",
    "Pref_ProxyPort",
    "Pref_UseProxyAuthentication",
    "Pref_ProxyUsername",
    "Pref_ProxyPassword",
    "UserEmail",
    "SkipPortEnumeration",
    "Pref_RemoteSocketUsePollTimer",
    "Pref_ServersAllInterfaces",
};

class Preferences : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The query and the hook are reached through App's static functions and outlast a single
        // App. Without this, a Shift key held in one test would still be held in the next.
        App::setKeyboardModifiersQuery(nullptr);
        App::recentFilesHook() = App::RecentFilesHook();
    }
    QString prefsFile() const { return home.appFolder() + "/Brenvale_Prefs.plist"; }
    void holdShift(bool held)
    {
        App::setKeyboardModifiersQuery(
            [held] { return held ? Qt::ShiftModifier : Qt::NoModifier; });
    }
    QStringList titles() const
    {
        QStringList result;
        for (const auto &line : dialogs.entries())
            result.append(line["title"].toString() + "|" + line["message"].toString());
        return result;
    }

    // Members are built in this order and destroyed in reverse, so the configuration folder is
    // there before the dialog log and the keyring and goes after them.
    TempConfigHome home;
    DialogLog dialogs;
    FakeKeyring keyring;
};

} // namespace

TEST_F(Preferences, FirstRunAsksAndWritesEveryKeyWithItsDefault)
{
    holdShift(true); // no file yet, so no reset question
    App app;
    app.ReadPrefs();
    // The default answer opens the preferences window, answered with OK under the hook.
    const auto lines = dialogs.entries();
    // Two entries: the question, then the preferences window that its default answer opens.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1]["title"].toString(), "Preferences");
    EXPECT_EQ(lines[0]["message"].toString(),
              "Preferences for Brenvale have not been set yet. Do you wish to set the "
              "preferences now?");
    EXPECT_EQ(lines[0]["explanation"].toString(),
              "You can always set the preferences later via the \"Preferences...\" menu item.");
    EXPECT_EQ(lines[0]["title"].toString(), "");

    PreferencesNew file{"Brenvale"};
    ASSERT_TRUE(file.ReadFile());
    // Lists compare element by element, so a missing, extra or moved key fails here.
    EXPECT_EQ(file.keys(), allKeys);
    EXPECT_EQ(file.Get("Pref_RemoteSocketPort", "").toString(), "51413");
    EXPECT_EQ(file.Get("Pref_HTTPSocketPort", "").toString(), "8080");
    EXPECT_EQ(file.Get("Pref_ProxyPort", "").toString(), "8080");
    EXPECT_EQ(file.Get("Pref_AppleScriptEnable", "").toString(), "True");
    EXPECT_EQ(file.Get("Pref_SmartPause", "").toString(), "True");
    EXPECT_EQ(file.Get("Pref_WinHelp_Heigth", "").toString(), "-1");
    // The fallback "x" differs from any real path, so a missing key cannot pass for a stored one.
    EXPECT_EQ(file.Get("ExecutableFile", "x").toString(), QCoreApplication::applicationFilePath());

    EXPECT_EQ(app.Pref_RemoteSocketPort, 51413);
    EXPECT_EQ(app.Pref_HTTPSocketPort, 8080);
    EXPECT_TRUE(app.Pref_AutoRefreshSerialPorts);
    EXPECT_TRUE(app.Pref_AppleScriptEnable);
    // A width or height of -1 counts as nothing stored: winHelp then keeps its designed size and
    // centres itself.
    EXPECT_EQ(app.Pref_WinHelp, PreferencesNew::WindowSettings({-1, -1, -1, -1}));
    EXPECT_EQ(app.Pref_ExecutableFile, QCoreApplication::applicationFilePath());
    EXPECT_EQ(app.Pref_Version, "2.4.0.3.0.1425");
}

TEST_F(Preferences, StoredValuesAreTakenAsTheyStand)
{
    // The port lies above 65535, the highest TCP port, yet it is expected back unchanged: reading
    // neither clamps nor rejects it.
    writeAll(prefsFile(),
             entry("Pref_RemoteSocketPort", "70000") + entry("Pref_DateTimeFormat", "7") +
                 entry("Pref_AllowNotifications", "True") + entry("Pref_SmartPause", "False") +
                 entry("Pref_ProxyIP", "a&b") + entry("Pref_PrintMode", "not a number") +
                 entry("Pref_UseProxy", "perhaps") + entry("Extra", "kept"));
    const QByteArray before = readAll(prefsFile());
    App app;
    app.ReadPrefs();
    EXPECT_EQ(app.Pref_RemoteSocketPort, 70000);
    EXPECT_EQ(app.Pref_DateTimeFormat, 7);
    EXPECT_TRUE(app.Pref_AllowNotifications);
    EXPECT_FALSE(app.Pref_SmartPause);
    EXPECT_EQ(app.Pref_ProxyIP, "a&b");
    EXPECT_EQ(app.Pref_PrintMode, 0);         // unconvertible text gives the default
    EXPECT_FALSE(app.Pref_UseProxy);          // likewise
    EXPECT_EQ(app.Pref_HTTPSocketPort, 8080); // missing key gives the default
    EXPECT_TRUE(dialogs.entries().isEmpty());
    EXPECT_EQ(readAll(prefsFile()), before); // reading writes nothing

    app.WritePrefs();
    PreferencesNew file{"Brenvale"};
    ASSERT_TRUE(file.ReadFile());
    // A key the program does not know must survive a rewrite of the file.
    EXPECT_EQ(file.Get("Extra", "").toString(), "kept");
    EXPECT_EQ(file.Get("Pref_RemoteSocketPort", "").toString(), "70000");
}

TEST_F(Preferences, WrittenValuesReadBack)
{
    {
        App app;
        app.ReadPrefs();
        app.Pref_WinHelp = {1, 2, 3, 4};
        app.Pref_RestoreLastSession = true;
        app.Pref_SmartPause = false;
        app.Pref_DisableShortCuts = true;
        app.Pref_RemoteSocketPort = 1234;
        app.Pref_ProxyUsername = "user <x>";
        app.Pref_UserEmail = "me@example.org";
        app.Pref_SkipPortEnumeration = true;
        app.Pref_RemoteSocketUsePollTimer = true;
        app.WritePrefs();
    }
    App app;
    app.ReadPrefs();
    EXPECT_EQ(app.Pref_WinHelp, PreferencesNew::WindowSettings({1, 2, 3, 4}));
    EXPECT_TRUE(app.Pref_RestoreLastSession);
    EXPECT_FALSE(app.Pref_SmartPause);
    EXPECT_TRUE(app.Pref_DisableShortCuts);
    EXPECT_EQ(app.Pref_RemoteSocketPort, 1234);
    EXPECT_EQ(app.Pref_ProxyUsername, "user <x>");
    EXPECT_EQ(app.Pref_UserEmail, "me@example.org");
    EXPECT_TRUE(app.Pref_SkipPortEnumeration);
    EXPECT_TRUE(app.Pref_RemoteSocketUsePollTimer);
    // Checks the raw text too: the key is stored without the field's prefix, a true value is the
    // word True, and a line with a single tab stands between key and value.
    EXPECT_TRUE(readAll(prefsFile()).contains("<key>DisableShortCuts</key>\n\t\n\t<string>True"));
}

TEST_F(Preferences, PathAndVersionAreRecordedWhenTheyChange)
{
    writeAll(prefsFile(),
             entry("ExecutableFile", "/old/place/brenvale") + entry("Version", "2.3.0"));
    App app;
    app.ReadPrefs();
    // The running program's path and version replace the stored ones in memory on reading; the
    // file gets them with WritePrefs.
    EXPECT_EQ(app.Pref_ExecutableFile, QCoreApplication::applicationFilePath());
    EXPECT_EQ(app.Pref_Version, "2.4.0.3.0.1425");
    app.WritePrefs();
    PreferencesNew file{"Brenvale"};
    ASSERT_TRUE(file.ReadFile());
    EXPECT_EQ(file.Get("Version", "").toString(), "2.4.0.3.0.1425");
}

TEST_F(Preferences, ShiftResetTable)
{
    struct Case
    {
        const char *name;
        bool shift;
        QString press;
        bool reset;
    };
    // The reset needs both Shift and OK. Without Shift no question comes up, so the answer in the
    // first row is never used.
    const QList<Case> cases = {
        {"no shift", false, "OK", false},
        {"shift, cancel", true, "Cancel", false},
        {"shift, OK", true, "OK", true},
    };
    const QString folder = home.appFolder();
    const QStringList others = {"Brenvale_PagePrefs.plist", "default.stc",
                                "default.BrenvaleSettings"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round puts the files back, and removes the backup that a reset makes, so no row
        // depends on what the one before left behind.
        writeAll(prefsFile(), entry("Pref_RemoteSocketPort", "4000"));
        for (const QString &name : others)
            writeAll(folder + "/" + name, "x");
        writeAll(folder + "/RecentFiles.ini", "");
        writeAll(folder + "/LastSession.ini", "last");
        QFile::remove(folder + "/LastSession.bak");
        dialogs.clear();
        holdShift(c.shift);
        Platform::setDialogResponder([&c](const Platform::DialogRequest &request) {
            // Turns the button's label into the index the dialog hook expects, whatever order the
            // buttons are in.
            return int(request.buttons.indexOf(c.press));
        });
        App app;
        // The session store and the recent files are set up before ReadPrefs, because the reset it
        // may run is expected to deal with their files as well.
        app.mSessionStore = std::make_unique<SessionStore>(folder);
        RecentFiles::installApplicationHook();
        App::recentFilesHook().create();
        app.ReadPrefs();
        // Taken out before the checks, so a failing ASSERT below cannot leave the responder in
        // place for later tests.
        Platform::setDialogResponder(nullptr);

        const auto lines = dialogs.entries();
        ASSERT_EQ(lines.size(), c.shift ? 1 : 0);
        if (c.shift) {
            EXPECT_EQ(lines[0]["title"].toString(), "Brenvale - Reset Settings?");
            EXPECT_EQ(lines[0]["message"].toString(),
                      "Do you want to revert to the application default settings?");
            EXPECT_EQ(lines[0]["explanation"].toString(),
                      "The current application preferences will be overwritten.");
            EXPECT_EQ(lines[0]["default"].toString(), "OK");
        }
        // 51413 is the default port, seen after a reset; 4000 is the stored one, seen when the
        // settings are kept.
        EXPECT_EQ(app.Pref_RemoteSocketPort, c.reset ? 51413 : 4000);
        EXPECT_EQ(QFile::exists(prefsFile()), !c.reset);
        for (const QString &name : others)
            EXPECT_EQ(QFile::exists(folder + "/" + name), !c.reset) << name.toStdString();
        EXPECT_EQ(QFile::exists(folder + "/RecentFiles.ini"), !c.reset);
        EXPECT_EQ(QFile::exists(folder + "/LastSession.ini"), !c.reset);
        EXPECT_EQ(QFile::exists(folder + "/LastSession.bak"), c.reset); // moved aside
    }
}

TEST_F(Preferences, FailedResetReportsAndGoesOnWithDefaults)
{
    writeAll(prefsFile(), entry("Pref_RemoteSocketPort", "4000"));
    // A non-empty folder named like the default settings cannot be deleted as a file.
    writeAll(home.appFolder() + "/default.stc/inside", "x");
    // No responder is installed here, so the reset question gets its default answer, OK.
    holdShift(true);
    App app;
    app.ReadPrefs();
    // Although the deletion failed, the stored 4000 must not come back: the run goes on with the
    // defaults.
    EXPECT_EQ(app.Pref_RemoteSocketPort, 51413);
    EXPECT_EQ(app.Pref_HTTPSocketPort, 8080);
    EXPECT_TRUE(app.Pref_AppleScriptEnable);
    const QStringList shown = titles();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], "Brenvale - Reset Settings?|Do you want to revert to the application "
                        "default settings?");
    EXPECT_EQ(shown[1], "Brenvale - Warning|Error resetting the preferences.");
    // The warning must name the item that could not be deleted.
    EXPECT_TRUE(dialogs.entries()[1]["explanation"].toString().contains("default.stc"));

    app.WritePrefs();
    PreferencesNew file{"Brenvale"};
    ASSERT_TRUE(file.ReadFile());
    // Writing after the failed reset stores the defaults over the old value.
    EXPECT_EQ(file.Get("Pref_RemoteSocketPort", "").toString(), "51413");
    EXPECT_EQ(file.Get("Pref_HTTPSocketPort", "").toString(), "8080");
}

TEST_F(Preferences, OlderScrambledPasswordIsTakenOverAndLeavesTheFile)
{
    // Builds the older stored form: the password encrypted with App's own key, then written as
    // Base64 text.
    const QByteArray scrambled =
        EncodingUtils::EncryptString("s3cret", App::proxyPasswordKey().toLatin1());
    writeAll(prefsFile(), entry("Pref_ProxyPassword", scrambled.toBase64()));
    App app;
    app.ReadPrefs();
    EXPECT_EQ(app.Pref_ProxyPassword, "s3cret");
    app.WritePrefs();
    const QByteArray text = readAll(prefsFile());
    // After one read and one write the key is still in the file but its value is empty, and the
    // password is found in the keyring instead.
    EXPECT_TRUE(text.contains("<key>Pref_ProxyPassword</key>\n\t\n\t<string></string>"));
    EXPECT_FALSE(text.contains(scrambled.toBase64()));
    EXPECT_FALSE(text.contains("s3cret"));
    EXPECT_EQ(keyring.entries.value("Pref_ProxyPassword"), "s3cret");
}

TEST_F(Preferences, ProxyPasswordTravelsThroughTheKeyringOnly)
{
    // Mixes markup characters, quotes, spaces and a non-ASCII letter to show that the value comes
    // back exactly. The letter is given as its two UTF-8 bytes, hence fromUtf8.
    const QString password = QString::fromUtf8("p@ss <w\xC3\xB6rd> & \"x\"");
    {
        App app;
        app.ReadPrefs();
        app.Pref_ProxyPassword = password;
        app.WritePrefs();
    }
    EXPECT_EQ(keyring.entries.value("Pref_ProxyPassword"), password);
    const QByteArray text = readAll(prefsFile());
    EXPECT_TRUE(text.contains("<key>Pref_ProxyPassword</key>\n\t\n\t<string></string>"));
    EXPECT_FALSE(text.contains("p@ss"));
    {
        App app;
        app.ReadPrefs();
        EXPECT_EQ(app.Pref_ProxyPassword, password);
        // Writing an empty password must remove the keyring entry, not store an empty one.
        app.Pref_ProxyPassword.clear();
        app.WritePrefs();
    }
    EXPECT_FALSE(keyring.entries.contains("Pref_ProxyPassword"));
    App app;
    app.ReadPrefs();
    EXPECT_TRUE(app.Pref_ProxyPassword.isEmpty());
}

TEST_F(Preferences, WithoutAKeyringThePasswordLastsOneRun)
{
    keyring.available = false;
    {
        App app;
        app.ReadPrefs();
        app.Pref_ProxyPassword = "only for now";
        app.WritePrefs();
        // Failing to store the password must not clear it from the running program.
        EXPECT_EQ(app.Pref_ProxyPassword, "only for now");
    }
    EXPECT_FALSE(readAll(prefsFile()).contains("only for now"));
    App app;
    app.ReadPrefs();
    // A new App starts without it, since neither the keyring nor the file took it.
    EXPECT_TRUE(app.Pref_ProxyPassword.isEmpty());
}

TEST_F(Preferences, ResetForgetsTheKeyringPassword)
{
    // The entry is put straight into the keyring, so its absence later is due to the reset that
    // ReadPrefs runs.
    keyring.entries.insert("Pref_ProxyPassword", "old");
    writeAll(prefsFile(), entry("Pref_UseProxy", "True"));
    holdShift(true);
    App app;
    app.ReadPrefs();
    EXPECT_FALSE(keyring.entries.contains("Pref_ProxyPassword"));
    EXPECT_TRUE(app.Pref_ProxyPassword.isEmpty());
    // The file said True; the default False shows that the reset really took place.
    EXPECT_FALSE(app.Pref_UseProxy);
}
