#pragma once

#include "stores/AppState.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QTimer;
class ScriptEngine;
class ScriptingBus;
class Remote_Packet;
class Remote_Socket;
class BVHTTPServerSocket;
class caffeineDrip;

// The application object: it starts and quits the program, opens documents and windows, runs
// the command servers and scripting, and carries out what the windows ask of AppState. There is
// exactly one, reached through App::instance().
class App : public AppState
{
    Q_OBJECT

public:
    explicit App(QObject *parent = nullptr);
    ~App() override;

    static App *instance();

    // Start-up and application events.
    void Event_Open();
    void Event_Close();

    // Preferences.
    void ReadPrefs();
    void WritePrefs() override;

    // Shared helpers.
    void ErrorMessage(const QString &title, const QString &message, const QString &explanation,
                      ErrorReportTarget *window, bool notify, int iconKind) override;

    // Desktop integration.
    void UpdateDockIcon();
    void DoHelp(const QString &topic) override;
    static void AssociateFileTypes();
    static void AssociateFileType();

    // Serial ports.
    void DeviceMonitorAction();

    // Documents and terminal windows. Every document the user opens (File > Open, the toolbar,
    // Open Recent, the command line, the desktop) comes in through Event_OpenDocument: settings
    // files open as windows, sessions open their windows, any other file is refused.
    void Event_OpenDocument(const QString &path);
    void LoadItem(const QString &path);
    // Asks for a settings file and opens it.
    void DoOpen() override;
    void DoNew() override;
    void ClearFirstInstance(QWidget *window) override;
    void CloseFirstInstance();
    // Quit by automation: 100 ms later, without any question (QuitApp).
    void DoQuit() override;
    // Quit without any question (SIGTERM, SIGHUP, SIGINT, automation): open dialogs are closed
    // unanswered and none opens any more.
    void QuitApp();
    // Closes every window, last first, as the quitting application; false when one refused.
    bool CloseAllWindows(bool appQuitting);
    // The one quit: closes the windows as the quitting application, then ends the event loop
    // (which runs Event_Close). A window whose question is answered Cancel keeps it running;
    // once the windows are closed, no dialog opens any more.
    void Quit();
    // Quits when no window of the program is open any more (the last one was closed).
    void QuitWhenNoWindowIsLeft();
    // Makes the program quit through Quit when its last window closes; run once by the start-up.
    void watchLastWindow();
    // Settings files.
    bool ReadSettings(const QString &path, QString &text) override;
    QString ReadDefaultSettings() override;

    // Command servers. Each follows its preferences (on, port, Pref_ServersAllInterfaces)
    // whenever it is called: at start and after the preferences change.
    void InitializeRemoteSocket() override;
    void InitializeHTTPSocket() override;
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
    // Scripting events: the D-Bus service follows Pref_AppleScriptEnable (on at start and
    // whenever the preferences change); the handler takes events of class "RBMS" and runs their
    // operation, true when the event was handled.
    void InitializeScripting() override;
    bool Event_HandleAppleEvent(ScriptEvent *event, const QString &eventClass,
                                const QString &code) override;
    bool HandleRBMS(ScriptEvent &event, const QString &code);

    // Menu shortcuts (built by the menu code).
    void DisableShortCuts() override;
    void EnableShortCuts() override;

    // Settings files, sessions and recent files (the settings code's side of the application).
    // The open terminal windows (those not closing), in the platform's order.
    static QList<winTerm *> TerminalWindows();
    // A new window loaded with the default settings.
    winTerm *NewTerminal() override;
    // The window that shows the settings file: an open one brought forward, else a new one;
    // nothing for a missing or unreadable file.
    winTerm *ReadFolderItem(const QString &file, bool refresh) override;
    int TerminalID(const winTerm *window) const override;
    void OpenRecentDocument(const QString &file);
    void LoadSession(const QString &file);
    // A blank window; at start-up the last session comes back instead when the preference asks.
    void Event_NewDocument();
    // The documents named on the command line, each through Event_OpenDocument, or a new
    // document when there are none.
    void OpenStartupDocuments(const QStringList &files);
    // The documents a second start of the program hands over (a blank window for none): they
    // open on the event loop's next turn, as the desktop's do. False while quitting.
    bool TakeHandedDocuments(const QStringList &files);
    bool DoSaveSession(bool saveAs);
    void DoLoadSession();
    // Wires the recent-files list and the session store's window opener; once, before Event_Open.
    static void installSettingsHooks();

    // Owned by the application object.
    std::unique_ptr<ScriptEngine> mScriptEngine;
    std::unique_ptr<caffeineDrip> redbull;
    QObject *mRemoteSocket = nullptr;
    QObject *mHTTPSocket = nullptr;
    ScriptingBus *mScriptingBus = nullptr;
    QTimer *DeviceMonitor = nullptr;
    QTimer *mQuitTimer = nullptr;
    QTimer *mRemoteSocketTimer = nullptr;

    // Whether the program's folder is the installer's disk image (letter case ignored).
    static bool isDiskImageFolder(const QString &folder);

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
    // The longest a quit waits for the keyring to store the proxy password.
    static constexpr int quitKeyringWaitMs = 1000;
    void followRemoteConnection(bool connected);

    bool resetPreferences();
    void readPreferenceRows();
    void writePreferenceRows();
    void readProxyPassword();
    void writeProxyPassword();
    void askFirstRunQuestion();
    void OpenHandedDocuments(const QStringList &files);

    // A server's warning is on screen (one at a time, never nested).
    bool mRemoteWarningShown = false;
    bool mHTTPWarningShown = false;

    // What the keyring holds for the proxy password, as far as this run knows.
    std::optional<QString> mKeyringProxyPassword;
    bool mQuitting = false;
};
