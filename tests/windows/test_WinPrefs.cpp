/*
 * Drives the preferences window as a user would, by finding controls by name, setting them and
 * clicking buttons, then checks the App fields, the preferences file and the dialogs that result.
 * The fixture gives each test its own App and shares one path: open() fetches and shows the single
 * WinPrefs instance, control() finds a widget in it, and pressOK() or a close ends it. A closed
 * window is gone only once flushDeletes() has run, so tests flush before they ask whether it
 * exists or open it anew. The port test also reads the system's socket tables to compare the
 * address shown with the one really in use.
 */
#include "app/App.h"
#include "menus/Menu.h"
#include "platform/MessageDialog.h"
#include "windows/WinPrefs.h"
#include "windows/winHelp.h"

#include "DialogLog.h"
#include "FakeKeyring.h"
#include "FreePort.h"
#include "HandlerLog.h"
#include "RecordingNotifier.h"
#include "TempConfigHome.h"
#include "TerminalFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Carries out pending deleteLater() calls at once. Qt leaves them to an event loop, and a test
// body runs none of its own, so a closed window would otherwise still count as existing. The null
// receiver means the objects of this thread are all covered.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

template<typename T>
T *control(WinPrefs *window, const char *name)
{
    // The search goes down through nested children and matches class as well as name, so a check
    // box asked for as a QLineEdit gives null. EXPECT_NE records the miss but does not stop the
    // test: a null pointer still reaches the caller.
    T *found = window->findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QStringList rows(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The page (0 to 4) that holds a control.
int pageOf(WinPrefs *window, const QWidget *widget)
{
    // All five pages must exist even in normal mode, where the list shows four rows: the controls
    // test opens the window without expert mode and still expects GroupAdvanced on page 4.
    // Controls nested in group boxes count too, since isAncestorOf() follows the whole parent
    // chain.
    for (int i = 0; i < 5; ++i) {
        if (window->cvSettings(i)->isAncestorOf(widget))
            return i;
    }
    // No row in controlRows has page -1, so a control outside the pages fails the comparison.
    return -1;
}

// The local addresses that listen on a TCP port, from the system's socket tables ("0.0.0.0",
// "::" for the wildcard).
QStringList listeningAddresses(int port)
{
    QStringList addresses;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        // A table that cannot be opened, such as tcp6 on a system without IPv6, adds nothing
        // instead of failing.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the heading
        while (!file.atEnd()) {
            // simplified() trims the line and reduces runs of blanks to one, which keeps the field
            // numbers fixed. A line that starts "  0: 0100007F:1F90 00000000:0000 0A" gives
            // "0100007F:1F90" as fields[1] and "0A" as fields[3].
            const QStringList fields =
                QString::fromLatin1(file.readLine()).simplified().split(QLatin1Char(' '));
            // Fields: slot, local address:port, remote address:port, state (0A listens).
            if (fields.size() < 4 || fields[3] != QLatin1String("0A"))
                continue;
            const QString local = fields[1].section(QLatin1Char(':'), 0, 0);
            // Ports are in hexadecimal here: 1F90 is 8080.
            if (fields[1].section(QLatin1Char(':'), 1).toInt(nullptr, 16) != port)
                continue;
            // The table writes the address as 32-bit words in the machine's byte order.
            QByteArray bytes = QByteArray::fromHex(local.toLatin1());
            for (qsizetype word = 0;
                 QSysInfo::ByteOrder == QSysInfo::LittleEndian && word + 4 <= bytes.size();
                 word += 4)
                std::reverse(bytes.begin() + word, bytes.begin() + word + 4);
            // The length tells the family: 4 bytes for IPv4, 16 for IPv6. QHostAddress wants an
            // IPv4 address as a number in host order, hence qFromBigEndian, but takes an IPv6
            // address as bytes in network order.
            const QHostAddress address =
                bytes.size() == 4
                    ? QHostAddress(qFromBigEndian<quint32>(bytes.constData()))
                    : QHostAddress(reinterpret_cast<const quint8 *>(bytes.constData()));
            addresses << address.toString();
        }
    }
    return addresses;
}

// The ports as the preferences file gives them by default.
void defaultPorts(App &app)
{
    // OK refuses ports outside 1 to 65535 and keeps the window open, so an App whose preferences
    // were not read from a file needs valid ones before a test can press OK.
    app.Pref_RemoteSocketPort = 51413;
    app.Pref_HTTPSocketPort = 8080;
    app.Pref_ProxyPort = 8080;
}

// GoogleTest builds a new fixture for each test, so changes to app do not carry over. What the
// process shares, such as the window instance, the dialog responder and the menu, does carry over
// and is put back in TearDown().
class PrefsWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app.Pref = std::make_unique<PreferencesNew>("Brenvale");
        defaultPorts(app);
    }
    void TearDown() override
    {
        // instance() makes a window when there is none, so exists() has to be asked first. A test
        // that stops early at an ASSERT can leave its window open; it is closed here while app is
        // still alive, because the members are destroyed after TearDown().
        if (WinPrefs::exists())
            WinPrefs::instance()->close();
        flushDeletes();
        Platform::setDialogResponder({});
        // Pressing OK can switch the shortcuts off in the one shared Menu, which would outlast
        // this test.
        Menu::instance()->setShortcutsDisabled(false);
    }

    // Returns the shared window, which stays valid until it is closed and flushDeletes() has run.
    // Tests that reopen it must take the new pointer.
    WinPrefs *open(bool expert = false)
    {
        // Expert mode decides whether the list has the "Advanced" row, so it is set before the
        // window is fetched.
        app.ExpertMode = expert;
        WinPrefs *window = WinPrefs::instance();
        window->ShowWindow();
        return window;
    }

    // After an accepted OK the window is deleted here and the caller's pointer must not be used
    // again. The test for refused ports clicks btnOK itself, because there the window has to stay.
    void pressOK(WinPrefs *window)
    {
        control<QPushButton>(window, "btnOK")->click();
        flushDeletes();
    }

    // Members are built in this order and destroyed in reverse, so the configuration folder, the
    // keyring and the dialog log are in place before app is built and outlast it.
    TempConfigHome home;
    FakeKeyring keyring;
    DialogLog dialogs;
    App app;
};

struct ControlRow
{
    const char *name;
    const char *caption;
    // Counts from 0, like the index of cvSettings().
    int page;
};

// Every captioned control with the page it lies on.
const ControlRow controlRows[] = {
    {"GroupMisc", "Misc. Settings", 0},
    {"chkRestorePreviousSessions", "Restore previous session", 0},
    {"chkAllowNotifications", "Enable Notifications", 0},
    {"btnTest", "Test", 0},
    {"labLibNotInstalled", "Library not installed", 0},
    {"chkTxMacroUseFkeys", "Assign Macros to F-Keys", 0},
    {"chkHelpUseBrowser", "Use web browser to display help", 0},
    {"chkUseScrollKeys", "Use Home/End/PgUp/PgDown to scroll", 0},
    {"chkPrintMode", "Print plain text as styled text", 0},
    {"chkSmartPause", "Smart Display Pausing", 0},
    {"chkDisableShortcuts", "Disable Menu Shortcuts", 0},
    {"chkAvoidUIFlicker", "Avoid Plain Text Flicker", 0},
    {"GroupFormat", "Timestamp Format", 0},
    {"GroupConnectionSettings", "Connection Options Settings", 1},
    {"chkAutoRefreshSerialPorts", "Refresh Serial Ports when opening Options", 1},
    {"chkSkipSave", "Skip save Prompt for unsaved Settings", 1},
    {"chkAutoSave", "Automatically save unsaved Settings", 1},
    {"labDefault", "Saving Settings as Default:", 1},
    {"chkIncludePort", "Include Port Selection", 1},
    {"chkIncludeWindow", "Include Window Position and Size", 1},
    {"GroupScripting", "Remote Control and Scripting", 2},
    {"chkRemoteSocket", "Enable Remote Control Socket", 2},
    {"labPort", "Port:", 2},
    {"chkHTTPSocket", "Enable HTTP Server", 2},
    {"labHTTPPort", "Port:", 2},
    {"chkAppleScript", "Enable D-Bus Scripting", 2},
    {"GroupUpdate", "Check for Updates", 3},
    {"btnCheckUpdate", "Check now", 3},
    {"chkUpdateCheckBeta", "Include development releases", 3},
    {"chkUpdateCheck", "Check for updates at startup", 3},
    {"GroupProxy", "Proxy Settings", 3},
    {"chkUseProxy", "Use HTTP Proxy", 3},
    {"LabProxyIP", "Proxy Server:", 3},
    {"LabProxyPort", "Port:", 3},
    {"chkUseProxyAuth", "Proxy Server requires Authentication", 3},
    {"labProxyUsername", "Username:", 3},
    {"labProxyPassword", "Password:", 3},
    {"GroupAdvanced", "Advanced Settings", 4},
    {"chkSkipPortEnumeration", "Skip automatic Serial Port Enumeration", 4},
    {"chkRemoteSocketUsePollTimer", "Use Remote Control Socket Poll Timer", 4},
    {"btnRevealApp", "Reveal Application Folder", 4},
};

// Check boxes and push buttons both come in through QAbstractButton. A widget of another kind
// gives an empty string, which matches no caption in controlRows.
QString captionOf(QWidget *widget)
{
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *group = qobject_cast<QGroupBox *>(widget))
        return group->title();
    return QString();
}

} // namespace

TEST_F(PrefsWindow, ControlsTheirCaptionsAndPages)
{
    WinPrefs *window = open();
    EXPECT_EQ(window->windowTitle(), "Preferences");
    for (const ControlRow &row : controlRows) {
        QWidget *widget = control<QWidget>(window, row.name);
        // control() only records a missing widget; this stops the test before the null pointer is
        // used.
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(captionOf(widget), row.caption) << row.name;
        EXPECT_EQ(pageOf(window, widget), row.page) << row.name;
    }
    for (const char *field :
         {"txtPort", "txtHTTPPort", "txtProxyIP", "txtProxyPort", "txtProxyUsername"})
        EXPECT_EQ(control<QLineEdit>(window, field)->echoMode(), QLineEdit::Normal) << field;
    EXPECT_EQ(control<QLineEdit>(window, "txtProxyPassword")->echoMode(), QLineEdit::Password);
    const QComboBox *format = control<QComboBox>(window, "pDateFormat");
    // The three entries have the indexes 0 to 2, the values that Pref_DateTimeFormat takes in the
    // tests below.
    EXPECT_EQ(format->count(), 3);
    EXPECT_EQ(format->itemText(1), "Local System Format, long");
    EXPECT_EQ(control<QPushButton>(window, "btnOK")->text(), "OK");
    EXPECT_TRUE(control<QPushButton>(window, "btnOK")->isDefault());
    EXPECT_EQ(control<QPushButton>(window, "btnCancel")->text(), "Cancel");
    EXPECT_EQ(control<QPushButton>(window, "btnHelp")->text(), "Help...");
    EXPECT_TRUE(control<QPushButton>(window, "btnRevealPreferences")->text().startsWith("Reveal "));
    EXPECT_TRUE(control<QCheckBox>(window, "chkSkipSave")
                    ->toolTip()
                    .startsWith("Skip save Prompt for unsaved Settings\n\nIf checked"));
    EXPECT_EQ(control<QCheckBox>(window, "chkUseProxyAuth")->toolTip(),
              control<QLineEdit>(window, "txtProxyPassword")->toolTip());
}

TEST_F(PrefsWindow, HiddenControlsAndTheRowsInNormalAndExpertMode)
{
    struct Case
    {
        bool expert;
        QStringList rows;
    };
    const QStringList four = {"Misc. Settings", "Conn. Options", "Scripting", "Updates"};
    for (const Case &c : {Case{false, four}, Case{true, four + QStringList{"Advanced"}}}) {
        WinPrefs *window = open(c.expert);
        EXPECT_EQ(rows(window->lbPages()), c.rows);
        // isHidden() is true for a widget that was itself hidden. A check for not visible would
        // prove nothing, as a control on a page that is not showing is not visible either.
        for (const char *hidden :
             {"chkDisableShortcuts", "chkAvoidUIFlicker", "labLibNotInstalled"})
            EXPECT_TRUE(control<QWidget>(window, hidden)->isHidden()) << hidden;
        // An index outside 0 to 4 gives null, in expert mode as well.
        EXPECT_EQ(window->cvSettings(5), nullptr);
        EXPECT_EQ(window->cvSettings(-1), nullptr);
        // Picks the last row, 3 in normal and 4 in expert mode; the page shown must follow the
        // list.
        window->lbPages()->setCurrentRow(int(c.rows.size()) - 1);
        EXPECT_EQ(window->CurrentCanvas, int(c.rows.size()) - 1);
        EXPECT_TRUE(window->cvSettings(window->CurrentCanvas)->isVisible());
        window->close();
        flushDeletes();
    }
}

TEST_F(PrefsWindow, WidthGrowsToOneAndAHalfTimesAndTheHeightIsFixed)
{
    WinPrefs *window = open();
    const QSize size = window->size();
    // These are lower limits, as the window may open larger. The checks below work from the size
    // it really has.
    EXPECT_GE(size.width(), 525);
    EXPECT_GE(size.height(), 417);
    EXPECT_EQ(window->minimumSize(), size);
    // Whole-number division rounds down: a window that opens 525 wide may grow to 787. Equal
    // minimum and maximum heights are what fix the height.
    EXPECT_EQ(window->maximumSize(), QSize(size.width() * 3 / 2, size.height()));
}

TEST_F(PrefsWindow, ReopensOnTheLastPageButAdvancedReopensOnTheFirst)
{
    // Pairs of the page closed on and the page reopened on. The rounds share one app, so each
    // starts from the tab that the round before it stored.
    const QList<QPair<int, int>> cases = {{2, 2}, {3, 3}, {4, 0}, {1, 1}};
    for (const auto &[closedOn, reopenedOn] : cases) {
        WinPrefs *window = open(true);
        window->lbPages()->setCurrentRow(closedOn);
        control<QPushButton>(window, "btnCancel")->click();
        flushDeletes();
        // Cancel does remember the page, though it leaves the settings alone. For Advanced, 4 is
        // stored as it is, and the change to page 0 comes only on reopening, even though expert
        // mode is still on.
        EXPECT_EQ(app.Pref_LastPrefTab, closedOn);
        window = open(true);
        EXPECT_EQ(window->CurrentCanvas, reopenedOn) << closedOn;
        EXPECT_EQ(window->lbPages()->currentRow(), reopenedOn);
        window->close();
        flushDeletes();
    }
}

// Ports are whole numbers from 1 to 65535; anything else is refused and nothing is stored.
TEST_F(PrefsWindow, PortTexts)
{
    // Covers both ends of the range and the values just or far beyond it. Blanks around the number
    // are dropped, but "000000080" is refused although its value, 80, is in range: the text
    // counts, not just the number.
    const QList<QPair<QString, std::optional<int>>> cases = {
        {"8080", 8080}, {" 51413 ", 51413}, {"1", 1},     {"65535", 65535},
        {"8080x", {}},  {"", {}},           {"12.7", {}}, {"-1", {}},
        {"70000", {}},  {"0", {}},          {"abc", {}},  {"000000080", {}},
    };
    for (const auto &[text, port] : cases)
        EXPECT_EQ(WinPrefs::portFromText(text), port) << text.toStdString();
}

TEST_F(PrefsWindow, AnInvalidPortIsRefusedWithItsMessageAndNothingIsStored)
{
    for (const char *field : {"txtPort", "txtHTTPPort", "txtProxyPort"}) {
        dialogs.clear();
        app.Pref_SkipSave = false;
        WinPrefs *window = open();
        // This tick serves as a probe. If OK stored anything before it had checked the ports,
        // Pref_SkipSave would turn true below.
        control<QCheckBox>(window, "chkSkipSave")->setChecked(true);
        control<QLineEdit>(window, field)->setText("8080x");
        control<QPushButton>(window, "btnOK")->click();
        ASSERT_TRUE(WinPrefs::exists()) << field;
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(app.Pref_SkipSave);
        EXPECT_FALSE(QFile::exists(app.Pref->PrefsFile()));
        const QList<QJsonObject> shown = dialogs.entries();
        // Must stop the test when it fails, because shown[0] is read next.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0]["title"].toString(), "Brenvale - Warning");
        EXPECT_EQ(shown[0]["message"].toString(), "Invalid Port");
        EXPECT_TRUE(shown[0]["explanation"].toString().startsWith("\"8080x\" is not a port"));
        // The window has to turn to the page with the refused field, whichever page it opened on,
        // so that the user sees what to correct.
        EXPECT_TRUE(window->cvSettings(window->CurrentCanvas)
                        ->isAncestorOf(control<QLineEdit>(window, field)));
        window->close();
        flushDeletes();
    }
}

TEST_F(PrefsWindow, OKRoundTripsEveryPreferenceThroughTheFile)
{
    // Expert mode brings in the Advanced page, two of whose boxes are set below.
    WinPrefs *window = open(true);
    const QStringList boxes = {
        "chkRestorePreviousSessions",
        "chkTxMacroUseFkeys",
        "chkHelpUseBrowser",
        "chkUseScrollKeys",
        "chkPrintMode",
        "chkAutoSave",
        "chkIncludePort",
        "chkIncludeWindow",
        "chkSkipSave",
        "chkRemoteSocket",
        "chkHTTPSocket",
        "chkUpdateCheck",
        "chkUpdateCheckBeta",
        "chkUseProxy",
        "chkUseProxyAuth",
        "chkSkipPortEnumeration",
        "chkRemoteSocketUsePollTimer",
    };
    for (const QString &name : boxes)
        control<QCheckBox>(window, name.toLatin1())->setChecked(true);
    // These three are on by default: switched off here.
    for (const char *name : {"chkSmartPause", "chkAutoRefreshSerialPorts", "chkAppleScript"})
        control<QCheckBox>(window, name)->setChecked(false);
    control<QComboBox>(window, "pDateFormat")->setCurrentIndex(2);
    control<QLineEdit>(window, "txtPort")->setText("40001");
    control<QLineEdit>(window, "txtHTTPPort")->setText("40002");
    control<QLineEdit>(window, "txtProxyPort")->setText("3128");
    // The blanks are deliberate: the address is expected back exactly as typed, unlike a port,
    // whose blanks are dropped.
    control<QLineEdit>(window, "txtProxyIP")->setText(" proxy.example ");
    control<QLineEdit>(window, "txtProxyUsername")->setText("user");
    control<QLineEdit>(window, "txtProxyPassword")->setText("secret");
    pressOK(window);
    EXPECT_FALSE(WinPrefs::exists());
    // Gives an empty array when the file cannot be opened. The check that it is not empty must
    // therefore stand beside the search for the password, which would succeed on an empty array
    // too.
    const QByteArray file = [&] {
        QFile f(app.Pref->PrefsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_FALSE(file.isEmpty());
    EXPECT_FALSE(file.contains("secret")); // the password lives in the keyring

    // A second App has none of the values in memory, so what it holds after ReadPrefs() came from
    // storage.
    App reread;
    reread.ReadPrefs();
    EXPECT_TRUE(dialogs.entries().isEmpty()); // the file was there: no first-run question
    // Pointers to members let one loop check sixteen flags. The seventeenth box ticked above,
    // chkPrintMode, belongs to a number and is checked on its own.
    for (bool App::*on :
         {&App::Pref_RestoreLastSession, &App::Pref_TxMacroUseFkeys, &App::Pref_HelpUseBrowser,
          &App::Pref_UseScrollKeys, &App::Pref_AutoSave, &App::Pref_DefaultIncludePort,
          &App::Pref_DefaultIncludeWindowPos, &App::Pref_SkipSave, &App::Pref_RemoteSocketEnable,
          &App::Pref_HTTPSocketEnable, &App::Pref_UpdateCheck, &App::Pref_UpdateCheckBeta,
          &App::Pref_UseProxy, &App::Pref_UseProxyAuthentication, &App::Pref_SkipPortEnumeration,
          &App::Pref_RemoteSocketUsePollTimer})
        EXPECT_TRUE(reread.*on);
    EXPECT_FALSE(reread.Pref_SmartPause);
    EXPECT_FALSE(reread.Pref_AutoRefreshSerialPorts);
    EXPECT_FALSE(reread.Pref_AppleScriptEnable);
    EXPECT_EQ(reread.Pref_PrintMode, 1);
    EXPECT_EQ(reread.Pref_DateTimeFormat, 2);
    EXPECT_EQ(reread.Pref_RemoteSocketPort, 40001);
    EXPECT_EQ(reread.Pref_HTTPSocketPort, 40002);
    EXPECT_EQ(reread.Pref_ProxyPort, 3128);
    EXPECT_EQ(reread.Pref_ProxyIP, " proxy.example ");
    EXPECT_EQ(reread.Pref_ProxyUsername, "user");
    EXPECT_EQ(reread.Pref_ProxyPassword, "secret");
}

TEST_F(PrefsWindow, CancelStoresNothing)
{
    app.Pref_ProxyUsername = "kept";
    // Taken before the window opens, so the test does not depend on what the defaults are.
    const bool smartPause = app.Pref_SmartPause;
    const int remotePort = app.Pref_RemoteSocketPort;
    WinPrefs *window = open();
    // Flips each box, hidden ones included, so that a value stored by mistake would differ from
    // the one before.
    for (QCheckBox *box : window->findChildren<QCheckBox *>())
        box->setChecked(!box->isChecked());
    control<QLineEdit>(window, "txtProxyUsername")->setText("changed");
    control<QLineEdit>(window, "txtPort")->setText("1234");
    control<QComboBox>(window, "pDateFormat")->setCurrentIndex(1);
    control<QPushButton>(window, "btnCancel")->click();
    flushDeletes();
    EXPECT_FALSE(WinPrefs::exists());
    EXPECT_EQ(app.Pref_SmartPause, smartPause);
    EXPECT_FALSE(app.Pref_SkipSave);
    EXPECT_EQ(app.Pref_RemoteSocketPort, remotePort);
    EXPECT_EQ(app.Pref_DateTimeFormat, 0);
    EXPECT_FALSE(app.Pref_AllowNotifications);
    EXPECT_EQ(app.Pref_ProxyUsername, "kept");
    EXPECT_FALSE(QFile::exists(app.Pref->PrefsFile()));
}

TEST_F(PrefsWindow, PrintModeAndTheHiddenBoxesKeepTheirValues)
{
    // Only three things matter here: 2 shows as an unticked box, OK then stores 0 for it, and a
    // ticked box stores 1, as the round trip shows.
    app.Pref_PrintMode = 2;
    app.Pref_DisableShortCuts = true;
    app.Pref_AvoidUIFlicker = true;
    WinPrefs *window = open();
    EXPECT_FALSE(control<QCheckBox>(window, "chkPrintMode")->isChecked());
    pressOK(window);
    EXPECT_EQ(app.Pref_PrintMode, 0);
    // The user cannot reach these two boxes, so OK must hand back the values they were loaded
    // with; a box left unloaded would clear the preference.
    EXPECT_TRUE(app.Pref_DisableShortCuts);
    EXPECT_TRUE(app.Pref_AvoidUIFlicker);
    EXPECT_TRUE(Menu::instance()->shortcutsDisabled());
    // The other direction: a new window loads the cleared value, and OK has to switch the menu
    // shortcuts on again.
    app.Pref_DisableShortCuts = false;
    pressOK(open());
    EXPECT_FALSE(Menu::instance()->shortcutsDisabled());
}

TEST_F(PrefsWindow, OKAppliesThePreferencesToEveryTerminalWindow)
{
    TerminalFactory terminals;
    // The factory brings its own App, which SetUp() did not touch, so it needs the same
    // preparation as the fixture's.
    terminals.app().Pref = std::make_unique<PreferencesNew>("Brenvale");
    defaultPorts(terminals.app());
    winTerm *first = terminals.open();
    winTerm *second = terminals.open();
    HandlerLog firstLog(first), secondLog(second);
    // The window is fetched but not shown; OK works without ShowWindow().
    WinPrefs *window = WinPrefs::instance();
    control<QPushButton>(window, "btnOK")->click();
    flushDeletes();
    // Exactly one call for each window: neither left out nor applied twice.
    EXPECT_EQ(firstLog.names.count("ApplyPreferences"), 1);
    EXPECT_EQ(secondLog.names.count("ApplyPreferences"), 1);
}

TEST_F(PrefsWindow, TestNotificationOnlyWhileNotificationsAreTicked)
{
    RecordingNotifier notifier;
    WinPrefs *window = open();
    QPushButton *test = control<QPushButton>(window, "btnTest");
    // Notifications start switched off, and the button follows the box.
    EXPECT_FALSE(test->isEnabled());
    EXPECT_FALSE(app.NotificationCenter);
    // Ticking the box acts at once, without OK: the centre is on and a test can be sent, while the
    // preference itself waits for OK.
    control<QCheckBox>(window, "chkAllowNotifications")->setChecked(true);
    EXPECT_TRUE(test->isEnabled());
    EXPECT_TRUE(app.NotificationCenter);
    test->click();
    ASSERT_EQ(notifier.posted.size(), 1);
    EXPECT_EQ(notifier.posted[0].title, "Brenvale");
    EXPECT_EQ(notifier.posted[0].subtitle, "Test Notification");
    EXPECT_EQ(notifier.posted[0].text, "This is a test");
    EXPECT_EQ(notifier.posted[0].delaySeconds, 0);
    // Cancel keeps the centre and the preference as they were.
    control<QPushButton>(window, "btnCancel")->click();
    EXPECT_TRUE(app.NotificationCenter);
    EXPECT_FALSE(app.Pref_AllowNotifications);
}

TEST_F(PrefsWindow, TheTimeStampPreviewFollowsTheFormatBeforeOK)
{
    // A fixed clock makes the preview text predictable.
    App::setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)); });
    WinPrefs *window = open();
    QLabel *preview = control<QLabel>(window, "labDateTime");
    // qWaitFor() handles events while it waits, up to a second, which gives the window the chance
    // to refresh its label.
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->text() == "2024-03-05 07:08:09"; }, 1000));
    control<QComboBox>(window, "pDateFormat")->setCurrentIndex(2);
    const QString shortForm = App::GetTimeStamp(0, 2);
    // If both formats gave the same text, the next wait would succeed on the old preview and prove
    // nothing.
    EXPECT_NE(shortForm, "2024-03-05 07:08:09");
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->text() == shortForm; }, 1000));
    // The clock is set for the whole program, so it is put back before other tests run.
    App::setClock({});
    EXPECT_EQ(app.Pref_DateTimeFormat, 0);
}

TEST_F(PrefsWindow, HelpOpensTheTopicOfThePageShown)
{
    // An empty topic means that Help opens no window on that page.
    const QList<QPair<int, QString>> cases = {
        {0, "MiscSettings"}, {1, ""}, {2, "Scripting"}, {3, "Updates"}, {4, ""}};
    for (const auto &[page, topic] : cases) {
        // A help window left from the round before would make exists() true on a page without a
        // topic, so it is closed and flushed first.
        if (winHelp::exists())
            winHelp::instance()->close();
        flushDeletes();
        WinPrefs *window = open(true);
        window->lbPages()->setCurrentRow(page);
        control<QPushButton>(window, "btnHelp")->click();
        EXPECT_EQ(winHelp::exists(), !topic.isEmpty()) << page;
        if (winHelp::exists()) {
            EXPECT_EQ(winHelp::instance()->anchor(), topic);
        }
        window->close();
        flushDeletes();
    }
    if (winHelp::exists())
        winHelp::instance()->close();
    flushDeletes();
}

TEST_F(PrefsWindow, KeyringNote)
{
    WinPrefs *window = open();
    EXPECT_TRUE(control<QLabel>(window, "labNoKeyring")->isHidden());
    // The keyring is switched off between two windows, not under an open one, so this checks the
    // note as a newly built window sets it.
    window->close();
    flushDeletes();
    keyring.available = false;
    window = open();
    EXPECT_FALSE(control<QLabel>(window, "labNoKeyring")->isHidden());
}

// The address beside each port is where that server listens, as the system's socket table
// shows it: the loopback address, or with every interface open the machine's network address,
// which the wildcard address covers.
TEST_F(PrefsWindow, TheAddressShownIsTheOneTheServersListenOn)
{
    struct Case
    {
        bool allInterfaces;
        QString shown;
        QStringList listening;
    };
    const QString network = app.GetLocalIP();
    // Without a network address the second case would have nothing to compare with, so the test
    // stops here.
    ASSERT_FALSE(network.isEmpty());
    const Case cases[] = {
        {false, "127.0.0.1", {"127.0.0.1"}},
        {true, network, {"0.0.0.0", "::"}},
    };
    for (const Case &c : cases) {
        app.Pref_ServersAllInterfaces = c.allInterfaces;
        app.Pref_RemoteSocketEnable = true;
        app.Pref_HTTPSocketEnable = true;
        // Ports are chosen at run time because real servers are started on them, and a fixed
        // number might be taken. They must be set before the two Initialize calls below.
        app.Pref_RemoteSocketPort = freePort();
        app.Pref_HTTPSocketPort = freePort();
        app.InitializeRemoteSocket();
        app.InitializeHTTPSocket();
        WinPrefs *window = open();
        const struct
        {
            const char *label;
            int port;
        } servers[] = {{"labLocalIP_1", app.Pref_RemoteSocketPort},
                       {"labLocalIP_2", app.Pref_HTTPSocketPort}};
        for (const auto &server : servers) {
            EXPECT_EQ(control<QLabel>(window, server.label)->text(), "Local IP: " + c.shown);
            const QStringList found = listeningAddresses(server.port);
            // The loop below passes on an empty list, so a server that is not listening has to be
            // caught here.
            ASSERT_FALSE(found.isEmpty()) << server.port;
            for (const QString &address : found)
                EXPECT_TRUE(c.listening.contains(address)) << address.toStdString();
        }
        window->close();
        flushDeletes();
        // Both servers are run through initialisation again while switched off, so that the next
        // round starts them afresh with its own address and ports.
        app.Pref_RemoteSocketEnable = false;
        app.Pref_HTTPSocketEnable = false;
        app.InitializeRemoteSocket();
        app.InitializeHTTPSocket();
    }
}

// The first-run question's default answer opens the window; under the dialog hook it is
// answered as well, so start-up goes on.
TEST_F(PrefsWindow, TheFirstRunAnswerOpensTheWindowWithoutBlocking)
{
    // The temporary configuration folder holds no preferences file yet, and that is what brings up
    // the question.
    app.ReadPrefs();
    const QList<QJsonObject> shown = dialogs.entries();
    // The order matters: the question comes first, then the window that its answer opens, logged
    // like a dialog and answered with OK.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0]["default"].toString(), "Set Preferences");
    EXPECT_EQ(shown[1]["title"].toString(), "Preferences");
    EXPECT_EQ(shown[1]["default"].toString(), "OK");
    flushDeletes();
    EXPECT_FALSE(WinPrefs::exists());
    // The OK given to the window wrote the file, so the next start would not ask again.
    EXPECT_TRUE(QFile::exists(app.Pref->PrefsFile()));
}
