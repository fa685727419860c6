#pragma once

#include "connection/SerialPortCatalogue.h"
#include "connection/TCPconfig.h"
#include "stores/PreferencesNew.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QTimer;
class QWidget;
class TerminalStore;
class SessionStore;
class ScriptEngine;
class ScriptingBus;
struct ScriptEvent;
class Remote_Packet;
class Remote_Socket;
class BVHTTPServerSocket;
class EncodingsStore;
class ErrorReportTarget;
class winTerm;
class caffeineDrip;

// The application object: preferences, application-wide stores and shared helpers. There is
// exactly one, reached through App::instance().
class App : public QObject
{
    Q_OBJECT

public:
    // Version data of this build, set when the application object is made.
    struct VersionData
    {
        int MajorVersion = 2;
        int MinorVersion = 4;
        int BugVersion = 0;
        int StageCode = 3; // 0 development, 1 alpha, 2 beta, 3 final
        int NonReleaseVersion = 1425;
    };

    // Where the recent-files list lives (the settings code installs it): created and loaded at
    // start, saved at quit, emptied with its file by a reset of the preferences.
    struct RecentFilesHook
    {
        std::function<void()> create;
        std::function<void()> load;
        std::function<void()> save;
        std::function<void()> deleteAll;
    };

    explicit App(QObject *parent = nullptr);
    ~App() override;

    static App *instance();

    // Start-up and application events.
    void Event_Open();
    void Event_Close();

    // Preferences.
    void ReadPrefs();
    void WritePrefs();

    // Shared helpers.
    static QString hexadecimal(const QByteArray &text);
    static QByteArray plain(const QString &hexText);
    static bool ValBool(const QString &text);
    static QString GetTimeStamp(int type, int kind, const QDateTime &time = QDateTime());
    void GenerateANSIcolors();
    void ErrorMessage(const QString &title, const QString &message, const QString &explanation,
                      ErrorReportTarget *window, bool notify, int iconKind);

    // Desktop integration.
    void UpdateDockIcon();
    void DoHelp(const QString &topic);
    static void AdjustControlHeights(QWidget *window);
    static void AssociateFileTypes();
    static void AssociateFileType();

    // Serial ports and baud rates: the lists are kept by the connection code's catalogue.
    void GetSerialPorts(bool showWarnings, bool refreshDeviceList);
    void GetBaudrates();
    QString GetPortName(int index) const;
    int GetPortNumber(const QString &name);
    bool IsPortAvailable(const QString &name);
    static bool SystemHasPort(const QString &name);
    static std::optional<TCPconfig> GetTCPconfig(const QString &name);
    void DeviceMonitorAction();

    // Documents and terminal windows. Every document the user opens (File > Open, the toolbar,
    // Open Recent, the command line, the desktop) comes in through Event_OpenDocument: settings
    // files open as windows, sessions open their windows, any other file is refused.
    void Event_OpenDocument(const QString &path);
    void LoadItem(const QString &path);
    // Asks for a settings file and opens it.
    void DoOpen();
    void DoNew();
    void ClearFirstInstance(QWidget *window);
    void CloseFirstInstance();
    // Quit by automation: 100 ms later, without any question (QuitApp).
    void DoQuit();
    void QuitApp();
    // Closes every window, last first, as the quitting application; false when one refused.
    bool CloseAllWindows(bool appQuitting);
    // The one quit: closes the windows as the quitting application, then ends the event loop
    // (which runs Event_Close). A window whose question is answered Cancel keeps it running.
    void Quit();
    // Quits when no window of the program is open any more (the last one was closed).
    void QuitWhenNoWindowIsLeft();
    // Makes the program quit through Quit when its last window closes; run once by the start-up.
    void watchLastWindow();
    // The maker's web site and donation page, opened from the Help menu.
    static QUrl WebsiteAddress();
    static QUrl DonationAddress();

    // Settings files.
    bool ReadSettings(const QString &path, QString &text);
    QString ReadDefaultSettings();

    // Command servers. Each follows its preferences (on, port, Pref_ServersAllInterfaces)
    // whenever it is called: at start and after the preferences change.
    void InitializeRemoteSocket();
    void InitializeHTTPSocket();
    void RemoteSocket_Poll();
    void RemoteSocketPacketAvailable(const Remote_Packet &packet);
    void RemoteSocketError(int code, const QString &message);
    void _RemoteDisconnect_Action();
    // The Remote menu's status item only shows the state: choosing it brings the menu up to date.
    void _RemoteStatus_Action();
    QString HTTPSocketCommandReceived(const QString &command, qint64 id,
                                      const QStringList &arguments);
    void HTTPSocketError(int code, const QString &message);
    Remote_Socket *remoteSocket() const;
    BVHTTPServerSocket *httpSocket() const;
    // The address other machines reach this one at; "127.0.0.1" without a network.
    static QString GetLocalIP();

    // Scripting events: the D-Bus service follows Pref_AppleScriptEnable (on at start and
    // whenever the preferences change); the handler takes events of class "RBMS" and runs their
    // operation, true when the event was handled.
    void InitializeScripting();
    bool Event_HandleAppleEvent(ScriptEvent *event, const QString &eventClass, const QString &code);
    bool HandleRBMS(ScriptEvent &event, const QString &code);

    // Menu shortcuts (built by the menu code).
    void DisableShortCuts();
    void EnableShortCuts();

    // Settings files, sessions and recent files (the settings code's side of the application).
    // The open terminal windows (those not closing), in the platform's order.
    static QList<winTerm *> TerminalWindows();
    // A new window loaded with the default settings.
    winTerm *NewTerminal();
    // The window that shows the settings file: an open one brought forward, else a new one;
    // nothing for a missing or unreadable file.
    winTerm *ReadFolderItem(const QString &file, bool refresh);
    void OpenRecentDocument(const QString &file);
    void LoadSession(const QString &file);
    // A blank window; at start-up the last session comes back instead when the preference asks.
    void Event_NewDocument();
    // The documents named on the command line, each through Event_OpenDocument, or a new
    // document when there are none.
    void OpenStartupDocuments(const QStringList &files);
    bool DoSaveSession(bool saveAs);
    void DoLoadSession();
    // Wires the recent-files list and the session store's window opener; once, before Event_Open.
    static void installSettingsHooks();

    // Version data.
    VersionData Version;
    QString ProductName = QStringLiteral("Brenvale");
    QString MakerName = QStringLiteral("Brenvale Developers");
    // Where the update check finds the version files and the pages it opens: the maker's web
    // site (tests point it at a server of their own).
    QString UpdateSiteAddress = WebsiteAddress().toString();

    // Preferences, in the order in which they are read and written.
    QString Pref_ExecutableFile;
    QString Pref_Version;
    PreferencesNew::WindowSettings Pref_WinHelp{0, 0, 0, 0};
    bool Pref_AutoRefreshSerialPorts = false;
    bool Pref_RestoreLastSession = false;
    bool Pref_SkipSave = false;
    bool Pref_AutoSave = false;
    bool Pref_SmartPause = true;
    bool Pref_DefaultIncludePort = false;
    bool Pref_DefaultIncludeWindowPos = false;
    bool Pref_TxMacroUseFkeys = false;
    bool Pref_HelpUseBrowser = false;
    bool Pref_UseScrollKeys = false;
    bool Pref_DisableShortCuts = false;
    bool Pref_AllowNotifications = false;
    int Pref_PrintMode = 0;
    bool Pref_AvoidUIFlicker = false;
    int Pref_DateTimeFormat = 0;
    bool Pref_RemoteSocketEnable = false;
    int Pref_RemoteSocketPort = 50001;
    bool Pref_HTTPSocketEnable = false;
    int Pref_HTTPSocketPort = 0;
    bool Pref_AppleScriptEnable = false;
    bool Pref_UpdateCheck = false;
    bool Pref_UpdateCheckBeta = false;
    bool Pref_UseProxy = false;
    QString Pref_ProxyIP;
    int Pref_ProxyPort = 0;
    bool Pref_UseProxyAuthentication = false;
    QString Pref_ProxyUsername;
    QString Pref_ProxyPassword; // kept in the keyring, never in the preferences file
    QString Pref_UserEmail;
    bool Pref_SkipPortEnumeration = false;
    bool Pref_RemoteSocketUsePollTimer = false;
    // The command servers listen on 127.0.0.1 unless this is set.
    bool Pref_ServersAllInterfaces = false;
    int Pref_LastPrefTab = 0; // not stored

    // Application-wide state.
    QString PageSetup;
    SerialPortCatalogue PortCatalogue;
    QList<PortObject> &Ports = PortCatalogue.Ports;
    QList<int> BaudRates;
    QStringList &DeviceList = PortCatalogue.DeviceList;
    QVariantMap dShortCuts;
    bool SuppressDialogs = false;
    bool ScriptIsRunning = false;
    bool ExpertMode = false;
    bool AppIsStarting = false;
    QString LastSettingsFolder;
    QString LastCaptureFolder;
    QString LastSendTextFolder;
    QString LastReceiveFolder;
    QString LastSaveFolder;
    QString SessionDocument;
    QPointer<QWidget> FirstInstance;
    QString NonPrintChar;
    QList<int> npChars;
    QList<QColor> ANSIcolors;
    bool NotificationCenter = false; // the desktop-notification service is in use

    // Stores and timers, owned here.
    std::unique_ptr<PreferencesNew> Pref;
    std::unique_ptr<TerminalStore> mTerminalStore;
    std::unique_ptr<SessionStore> mSessionStore;
    std::unique_ptr<ScriptEngine> mScriptEngine;
    std::unique_ptr<EncodingsStore> mEncodingsStore;
    std::unique_ptr<caffeineDrip> redbull;
    QObject *mRemoteSocket = nullptr;
    QObject *mHTTPSocket = nullptr;
    ScriptingBus *mScriptingBus = nullptr;
    QTimer *DeviceMonitor = nullptr;
    QTimer *mQuitTimer = nullptr;
    QTimer *mRemoteSocketTimer = nullptr;

    static RecentFilesHook &recentFilesHook();

    // Whether the program's folder is the installer's disk image (letter case ignored).
    static bool isDiskImageFolder(const QString &folder);

    // Test seams: the keyboard state read at start, and the clock of the time stamps.
    static void setKeyboardModifiersQuery(std::function<Qt::KeyboardModifiers()> query);
    static Qt::KeyboardModifiers keyboardModifiers();
    static void setClock(std::function<QDateTime()> clock);
    static QDateTime now();

    // The key that scrambles a proxy password found in an older preferences file.
    static QString proxyPasswordKey();

private:
    void warnIfRunFromDiskImage();
    void startKeepAwake();
    void createStores();
    void createRecentFiles();
    void buildNonPrintingCharacters();
    void applyRemoteMenuVisibility();
    void startDeviceMonitor();
    // The device watch sleeps while changes of the device folder are reported to it.
    void settleDeviceMonitor();
    static constexpr int deviceMonitorPeriod = 1000;
    static constexpr int deviceMonitorRestMs = 60000;
    void followRemoteConnection(bool connected);

    bool resetPreferences();
    void readPreferenceRows();
    void writePreferenceRows();
    void readProxyPassword();
    void writeProxyPassword();
    void askFirstRunQuestion();

    // A server's warning is on screen (one at a time, never nested).
    bool mRemoteWarningShown = false;
    bool mHTTPWarningShown = false;

    // What the keyring holds for the proxy password, as far as this run knows.
    std::optional<QString> mKeyringProxyPassword;
    bool mQuitting = false;
};
