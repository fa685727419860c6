/*
 * Brings the program up and takes it down again. Event_Open creates the preferences object, then
 * the stores that need its folder, and only then reads the preferences, because a reset at that
 * point also clears the stored session and recent files. The notifications, shortcuts, servers and
 * scripting that follow depend on the values just read. Event_Close saves the session, the recent
 * files and the preferences. In between, a timer watches the serial devices.
 */
#include "app/App.h"

#include "app/TerminalWindowDialogs.h"
#include "app/caffeineDrip.h"
#include "automation/ScriptEngine.h"
#include "common/BaudRateList.h"
#include "common/ErrorReportTarget.h"
#include "common/Globals.h"
#include "common/MyMessageDialog.h"
#include "common/WindowPlacement.h"
#include "menus/Menu.h"
#include "platform/Folders.h"
#include "platform/Keyring.h"
#include "platform/MessageDialog.h"
#include "stores/EncodingsStore.h"
#include "stores/NotificationsGlobals.h"
#include "stores/SessionStore.h"
#include "stores/TerminalStore.h"
#include "windows/AboutModule.h"

#include <QAction>
#include <QGuiApplication>
#include <QTimer>

App::App(QObject *parent)
    : AppState(parent)
{
    WindowPlacement::watchApplication(QCoreApplication::instance());
    TerminalWindowDialogs::installFor(this);
}

// Nothing reaches the application through instance() while its own parts are taken down.
App::~App()
{
    leaveInstance();
    Platform::allowDialogs();
}

App *App::instance()
{
    // The cast checks nothing: it holds as long as the registered AppState is an App, and a null
    // stays null.
    return static_cast<App *>(AppState::instance());
}

void App::Event_Open()
{
    // Stays set until the first Event_NewDocument, which then may restore the last session and
    // remembers its blank window as the untouched first one.
    AppIsStarting = true;
    warnIfRunFromDiskImage();
    startKeepAwake();
    Pref = std::make_unique<PreferencesNew>(QStringLiteral("Brenvale"));
    Pref->SetupAppData();
    createStores();
    createRecentFiles();
    buildNonPrintingCharacters();
    GenerateANSIcolors();
    Menu::instance()->AppleAbout()->setText(QStringLiteral("&About Brenvale"));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    ReadPrefs();
    applyRemoteMenuVisibility();
    if (Pref_AllowNotifications)
        NotificationsGlobals::CreateNotificationCenter();
    GetSerialPorts(true, true);
    GetBaudrates();
    if (Pref_UpdateCheck)
        AboutModule::CheckUpdate(true);
    if (Pref_DisableShortCuts)
        DisableShortCuts();
    InitializeRemoteSocket();
    InitializeHTTPSocket();
    InitializeScripting();
    if (Version.StageCode < 3)
        UpdateDockIcon();
    startDeviceMonitor();
}

void App::Event_Close()
{
    if (Pref_RestoreLastSession && mSessionStore)
        mSessionStore->SaveLastSession();
    if (recentFilesHook().save)
        recentFilesHook().save();
    if (redbull)
        redbull->stop();
    // The keyring may hold a quitting program only briefly.
    Platform::Keyring::instance().setWaitLimit(quitKeyringWaitMs);
    // Comes after the wait limit is set, since writing the preferences may store the proxy
    // password in the keyring.
    WritePrefs();
}

bool App::isDiskImageFolder(const QString &folder)
{
    // The whole path must match: "/volumes/brenvalemac" does, a folder below it does not.
    return folder.compare(QLatin1String("/Volumes/BrenvaleMac"), Qt::CaseInsensitive) == 0;
}

void App::warnIfRunFromDiskImage()
{
    if (!isDiskImageFolder(Platform::programFolder()))
        return;
    Globals::MsgBoxNew(QStringLiteral("Launch from disk image\n\nIt appears Brenvale is being "
                                      "launched from a disk image. It is recommended to install "
                                      "the app in the Applications folder."),
                       0x30, QStringLiteral("Warning"));
}

void App::startKeepAwake()
{
    redbull = std::make_unique<caffeineDrip>();
    redbull->Reason = QStringLiteral("Allow Brenvale to process in the background");
    redbull->start();
}

void App::createStores()
{
    mTerminalStore = std::make_unique<TerminalStore>();
    mSessionStore = std::make_unique<SessionStore>(Pref->Dir());
    mScriptEngine = std::make_unique<ScriptEngine>();
    mEncodingsStore = std::make_unique<EncodingsStore>();
}

void App::createRecentFiles()
{
    // Picking an entry of Open Recent opens it; that handler comes with document opening.
    if (recentFilesHook().create)
        recentFilesHook().create();
    // Each hook may be unset, so each is tested; the list is created before it is loaded.
    if (recentFilesHook().load)
        recentFilesHook().load();
}

void App::buildNonPrintingCharacters()
{
    NonPrintChar = QStringLiteral(".");
    npChars.clear();
    for (int code = 0; code <= 31; ++code) {
        // Line feed (10), carriage return (13) and escape (27) are left out, so 29 of the 32
        // control codes remain.
        if (code != 10 && code != 13 && code != 27)
            npChars.append(code);
    }
}

void App::applyRemoteMenuVisibility()
{
    // Runs after the preferences are read and again after each write, so the menu follows the
    // setting without a restart.
    Menu::instance()->RemoteMenu()->setVisible(Pref_RemoteSocketEnable);
}

void App::startDeviceMonitor()
{
    DeviceMonitor = new QTimer(this);
    DeviceMonitor->setInterval(deviceMonitorPeriod);
    // The look comes first because it brings DeviceList up to date; settling then finds equal
    // counts and can let the timer rest for up to 60000 ms instead of 1000.
    connect(DeviceMonitor, &QTimer::timeout, this, [this] {
        DeviceMonitorAction();
        settleDeviceMonitor();
    });
    DeviceMonitor->start();
}

void App::UpdateDockIcon()
{
    Globals::dockBadgeLabel(QStringLiteral("build ") + QString::number(Version.NonReleaseVersion));
}

void App::AssociateFileTypes()
{
    // Linux desktops learn the document types from the installed .desktop and MIME files.
    AssociateFileType();
}

void App::AssociateFileType() {}
