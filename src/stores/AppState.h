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

class QWidget;
class EncodingsStore;
class ErrorReportTarget;
class SessionStore;
class TerminalStore;
class winTerm;
struct ScriptEvent;

// What every window, dialog and command reads of the application: the preferences, the
// app-wide stores and state, and the shared helpers, with the few requests that only the
// application object can carry out (it implements them). There is exactly one, reached
// through AppState::instance(); the application object is it.
class AppState : public QObject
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

    explicit AppState(QObject *parent = nullptr);
    ~AppState() override;

    static AppState *instance();

    // Shared helpers.
    static QString hexadecimal(const QByteArray &text);
    static QByteArray plain(const QString &hexText);
    static bool ValBool(const QString &text);
    static QString GetTimeStamp(int type, int kind, const QDateTime &time = QDateTime());
    void GenerateANSIcolors();
    static void AdjustControlHeights(QWidget *window);
    // The address other machines reach this one at; "127.0.0.1" without a network.
    static QString GetLocalIP();
    // The maker's web site and donation page, opened from the Help menu.
    static QUrl WebsiteAddress();
    static QUrl DonationAddress();

    // Serial ports and baud rates: the lists are kept by the connection code's catalogue.
    void GetSerialPorts(bool showWarnings, bool refreshDeviceList);
    void GetBaudrates();
    QString GetPortName(int index) const;
    int GetPortNumber(const QString &name);
    bool IsPortAvailable(const QString &name);
    static bool SystemHasPort(const QString &name);
    static std::optional<TCPconfig> GetTCPconfig(const QString &name);

    // What only the application object does; windows, dialogs and commands ask it here.
    virtual void ErrorMessage(const QString &title, const QString &message,
                              const QString &explanation, ErrorReportTarget *window, bool notify,
                              int iconKind) = 0;
    // A warning that belongs to no window, shown as a dialog; none while no application runs.
    static void Warn(const QString &title, const QString &message, const QString &explanation);
    virtual void DoHelp(const QString &topic) = 0;
    virtual void WritePrefs() = 0;
    virtual void DoOpen() = 0;
    virtual void DoNew() = 0;
    virtual void DoQuit() = 0;
    virtual void ClearFirstInstance(QWidget *window) = 0;
    virtual bool ReadSettings(const QString &path, QString &text) = 0;
    virtual QString ReadDefaultSettings() = 0;
    virtual winTerm *NewTerminal() = 0;
    virtual winTerm *ReadFolderItem(const QString &file, bool refresh) = 0;
    // The registry's identifier of a terminal window, or -1: automation names windows by it and
    // sees only their cores, not the window class. Goes, with the winTerm above, once opening a
    // window hands out its core.
    virtual int TerminalID(const winTerm *window) const = 0;
    virtual void InitializeRemoteSocket() = 0;
    virtual void InitializeHTTPSocket() = 0;
    virtual void InitializeScripting() = 0;
    virtual bool Event_HandleAppleEvent(ScriptEvent *event, const QString &eventClass,
                                        const QString &code) = 0;
    virtual void DisableShortCuts() = 0;
    virtual void EnableShortCuts() = 0;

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

    // The app-wide stores, owned here.
    std::unique_ptr<PreferencesNew> Pref;
    std::unique_ptr<TerminalStore> mTerminalStore;
    std::unique_ptr<SessionStore> mSessionStore;
    std::unique_ptr<EncodingsStore> mEncodingsStore;

    static RecentFilesHook &recentFilesHook();

    // Test seams: the keyboard state read at start, and the clock of the time stamps.
    static void setKeyboardModifiersQuery(std::function<Qt::KeyboardModifiers()> query);
    static Qt::KeyboardModifiers keyboardModifiers();
    static void setClock(std::function<QDateTime()> clock);
    static QDateTime now();

protected:
    // Ends instance() for this object (its destructor does it too, but later).
    void leaveInstance();
};
