/*
 * Shows the preferences window and moves values between its controls and AppState. Tables pair
 * control names with AppState members, and SetGUI and GetGUI walk the same rows to fill and to
 * store. Edits reach the preferences on OK: the ports are checked, GetGUI stores and applies the
 * values, WritePrefs is called and the window closes. Cancel, Escape and the close button skip the
 * storing, but each way of closing notes the page last shown. The update check borrows the
 * window's proxy values for the length of one call.
 */
#include "windows/WinPrefs.h"

#include "common/Globals.h"
#include "common/MyMessageDialog.h"
#include "common/WindowPlacement.h"
#include "platform/Folders.h"
#include "platform/Keyring.h"
#include "platform/MessageDialog.h"
#include "stores/AppState.h"
#include "stores/NotificationsGlobals.h"
#include "stores/PreferencesClient.h"
#include "windows/AboutModule.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>

namespace {

// Ties a check box to a preference through a pointer to member, so one loop can read or write them
// all. The name must be one that box() finds: the loops use its result without a test.
struct BoolRow
{
    const char *control;
    bool AppState::*preference;
};

// Check boxes and the preference each one shows, notifications apart (they have a rule of
// their own).
const BoolRow boolRows[] = {
    {"chkRestorePreviousSessions", &AppState::Pref_RestoreLastSession},
    {"chkTxMacroUseFkeys", &AppState::Pref_TxMacroUseFkeys},
    {"chkHelpUseBrowser", &AppState::Pref_HelpUseBrowser},
    {"chkDisableShortcuts", &AppState::Pref_DisableShortCuts},
    {"chkSmartPause", &AppState::Pref_SmartPause},
    {"chkUseScrollKeys", &AppState::Pref_UseScrollKeys},
    {"chkAvoidUIFlicker", &AppState::Pref_AvoidUIFlicker},
    {"chkAutoRefreshSerialPorts", &AppState::Pref_AutoRefreshSerialPorts},
    {"chkSkipSave", &AppState::Pref_SkipSave},
    {"chkAutoSave", &AppState::Pref_AutoSave},
    {"chkIncludePort", &AppState::Pref_DefaultIncludePort},
    {"chkIncludeWindow", &AppState::Pref_DefaultIncludeWindowPos},
    {"chkUpdateCheck", &AppState::Pref_UpdateCheck},
    {"chkUpdateCheckBeta", &AppState::Pref_UpdateCheckBeta},
    {"chkUseProxy", &AppState::Pref_UseProxy},
    {"chkUseProxyAuth", &AppState::Pref_UseProxyAuthentication},
    {"chkRemoteSocket", &AppState::Pref_RemoteSocketEnable},
    {"chkHTTPSocket", &AppState::Pref_HTTPSocketEnable},
    {"chkAppleScript", &AppState::Pref_AppleScriptEnable},
    {"chkSkipPortEnumeration", &AppState::Pref_SkipPortEnumeration},
    {"chkRemoteSocketUsePollTimer", &AppState::Pref_RemoteSocketUsePollTimer},
};

// The same for text fields; their content is stored as typed, without trimming.
struct TextRow
{
    const char *control;
    QString AppState::*preference;
};

const TextRow textRows[] = {
    {"txtProxyIP", &AppState::Pref_ProxyIP},
    {"txtProxyUsername", &AppState::Pref_ProxyUsername},
    {"txtProxyPassword", &AppState::Pref_ProxyPassword},
};

// page is the row, counted from 0, that is opened when the port is refused; what completes the
// sentence in the warning.
struct PortRow
{
    const char *control;
    int AppState::*preference;
    int page;
    const char *what;
};

// The ports are checked in this order, so the first bad one is the one reported.
const PortRow portRows[] = {
    {"txtPort", &AppState::Pref_RemoteSocketPort, 2, "the Remote Control Socket"},
    {"txtHTTPPort", &AppState::Pref_HTTPSocketPort, 2, "the HTTP Server"},
    {"txtProxyPort", &AppState::Pref_ProxyPort, 3, "the HTTP Proxy"},
};

// One entry per page, in the order of the pages; nullptr marks a page without a help topic.
const char *const helpTopics[] = {"MiscSettings", nullptr, "Scripting", "Updates", nullptr};

// What decides whether a server must start again after OK.
struct ServerSettings
{
    bool remoteEnable, remotePoll, httpEnable, scripting;
    int remotePort, httpPort;
    static ServerSettings of(const AppState &app)
    {
        // Filled by position, so the order must follow the declarations above. Two flags swapped
        // by mistake would still compile.
        return {app.Pref_RemoteSocketEnable, app.Pref_RemoteSocketUsePollTimer,
                app.Pref_HTTPSocketEnable,   app.Pref_AppleScriptEnable,
                app.Pref_RemoteSocketPort,   app.Pref_HTTPSocketPort};
    }
};

void refusePort(const QString &text, const char *what, QWidget *parent)
{
    MyMessageDialog dialog;
    dialog.Title = QStringLiteral("Brenvale - Warning");
    dialog.Icon = Platform::DialogIcon::Caution;
    dialog.Message = QStringLiteral("Invalid Port");
    // Both values go into one arg() call, so a "%2" typed into the field is shown as it is and not
    // taken for the second placeholder.
    dialog.Explanation = QStringLiteral("\"%1\" is not a port for %2. A port is a whole number "
                                        "from 1 to 65535.")
                             .arg(text, QLatin1String(what));
    dialog.CancelButton.Visible = false;
    dialog.ShowModal(parent);
}

} // namespace

// The proxy settings the update check reads, kept while "Check now" lends it the window's.
class PreferenceSnapshot
{
public:
    explicit PreferenceSnapshot(const AppState &app)
        : beta(app.Pref_UpdateCheckBeta)
        , useProxy(app.Pref_UseProxy)
        , proxyIP(app.Pref_ProxyIP)
        , proxyPort(app.Pref_ProxyPort)
        , useAuthentication(app.Pref_UseProxyAuthentication)
        , username(app.Pref_ProxyUsername)
        , password(app.Pref_ProxyPassword)
    {}
    // Must write back each preference that btnCheckUpdate_Action overwrites; lending one more
    // means adding it to the constructor, here and to the members.
    void restore(AppState &app) const
    {
        app.Pref_UpdateCheckBeta = beta;
        app.Pref_UseProxy = useProxy;
        app.Pref_ProxyIP = proxyIP;
        app.Pref_ProxyPort = proxyPort;
        app.Pref_UseProxyAuthentication = useAuthentication;
        app.Pref_ProxyUsername = username;
        app.Pref_ProxyPassword = password;
    }

private:
    bool beta, useProxy;
    QString proxyIP;
    int proxyPort;
    bool useAuthentication;
    QString username, password;
};

WinPrefs::WinPrefs()
{
    setAttribute(Qt::WA_DeleteOnClose);
    CreateControls();
    Event_Open();
}

// AppState must exist by now, as SetGUI reads it directly. The order matters too: the page is
// chosen before SetGUI can lengthen the list.
void WinPrefs::Event_Open()
{
    applySizeLimits();
    InitializeCanvases();
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
    SetGUI();
}

void WinPrefs::ShowWindow()
{
    // Centred only when it opens; a window already on screen stays where the user put it.
    if (!isVisible())
        WindowPlacement::centreOver(this, QApplication::activeWindow());
    show();
    raise();
    activateWindow();
}

void WinPrefs::ShowModal()
{
    WindowPlacement::centreOver(this, QApplication::activeWindow());
    if (!Platform::dialogsHeadless()) {
        // As the window deletes itself on close, QDialog deletes it before exec() returns: nothing
        // of this object may be used after this line.
        exec();
        return;
    }
    // Headless runs must not wait for a user: the window is logged as a dialog and answered.
    Platform::DialogRequest request;
    request.title = windowTitle();
    request.message = QStringLiteral("Preferences");
    request.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    request.defaultButton = 0;
    request.escapeButton = 1;
    const int answer = Platform::showDialog(request);
    // The answer is the index in the button list: 0 is OK, 1 is Cancel.
    if (answer == 0)
        btnOK_Action();
    // OK leaves the window open when a port is refused, and then Cancel closes it, so a headless
    // run does not leave it behind. After a successful OK the deletion is only scheduled, so
    // mClosed can still be read.
    if (!mClosed)
        btnCancel_Action();
}

// Gives null for a row without a page, -1 included; lbPages_Change relies on this to ignore such
// rows.
QWidget *WinPrefs::cvSettings(int index) const
{
    return index >= 0 && index < mStack->count() ? mStack->widget(index) : nullptr;
}

// An unknown name gives null.
QCheckBox *WinPrefs::box(const char *name) const
{
    return mChecks.value(QLatin1String(name));
}

QLineEdit *WinPrefs::text(const char *name) const
{
    return mFields.value(QLatin1String(name));
}

void WinPrefs::InitializeCanvases()
{
    // Runs before SetGUI can add the "Advanced" row: a window last closed there opens on row 0.
    const AppState *app = AppState::instance();
    const int remembered = app ? app->Pref_LastPrefTab : 0;
    // With four rows, a remembered 3 is opened, while 4 and -1 both fall back to row 0.
    mPages->setCurrentRow(remembered > mPages->count() - 1 || remembered < 0 ? 0 : remembered);
    // Called directly, because setCurrentRow signals nothing when the row was already the current
    // one.
    lbPages_Change();
}

void WinPrefs::lbPages_Change()
{
    // With nothing selected the row counts as -1 and the page shown stays.
    const int row = mPages->selectedItems().isEmpty() ? -1 : mPages->currentRow();
    if (cvSettings(row))
        ActivateCanvas(row);
}

void WinPrefs::ActivateCanvas(int index)
{
    // CurrentCanvas and the stack change together; help picks its topic by CurrentCanvas, and
    // closing stores it as the last page.
    CurrentCanvas = index;
    mStack->setCurrentIndex(index);
    update();
}

void WinPrefs::SetGUI()
{
    AppState *app = AppState::instance();
    // Hidden, but still rows of boolRows: they are filled below and read back on OK, so their
    // preferences keep their values.
    box("chkDisableShortcuts")->hide();
    box("chkAvoidUIFlicker")->hide();
    // The test of the last row keeps a second call from adding "Advanced" twice.
    if (app->ExpertMode && mPages->item(mPages->count() - 1)->text() != QLatin1String("Advanced"))
        mPages->addItem(QStringLiteral("Advanced"));
    for (const BoolRow &row : boolRows)
        box(row.control)->setChecked(app->*row.preference);
    box("chkPrintMode")->setChecked(app->Pref_PrintMode == 1);
    // The stored number is used as the index in the list; anything outside 0 to 2 shows the first
    // format.
    mDateFormat->setCurrentIndex(app->Pref_DateTimeFormat >= 0 && app->Pref_DateTimeFormat <= 2
                                     ? app->Pref_DateTimeFormat
                                     : 0);
    {
        // Filling the box must not pass for a tick by the user, so its signals are held back until
        // the end of this block.
        const QSignalBlocker quiet(box("chkAllowNotifications"));
        box("chkAllowNotifications")->setChecked(app->Pref_AllowNotifications);
    }
    // Set by hand, since the blocked signal cannot bring it up to date.
    mTest->setEnabled(box("chkAllowNotifications")->isChecked());
    findChild<QLabel *>(QStringLiteral("labLibNotInstalled"))->hide();
    for (const TextRow &row : textRows)
        text(row.control)->setText(app->*row.preference);
    for (const PortRow &row : portRows)
        text(row.control)->setText(QString::number(app->*row.preference));
    showLocalAddress();
    showKeyringState();
}

void WinPrefs::showLocalAddress()
{
    // The address the command servers listen on: the loopback address, unless the preferences
    // file opens every interface, where the machine's network address reaches them.
    const AppState *app = AppState::instance();
    // The address is empty only on the GetLocalIP branch, which the next statement turns into a
    // notice.
    const QString address =
        app->Pref_ServersAllInterfaces ? app->GetLocalIP() : QStringLiteral("127.0.0.1");
    const QString shown = address.isEmpty() ? QStringLiteral("No Network Available")
                                            : QStringLiteral("Local IP: ") + address;
    for (const char *name : {"labLocalIP_1", "labLocalIP_2"})
        findChild<QLabel *>(QLatin1String(name))->setText(shown);
}

void WinPrefs::showKeyringState()
{
    // Without a keyring the password cannot outlive this run; the window says so.
    const Platform::Keyring::ReadResult probe =
        Platform::Keyring::instance().readSecret(QStringLiteral("Pref_ProxyPassword"));
    // The read serves only as a probe: its status counts, the value is not used, and a status
    // other than Unavailable keeps the notice hidden.
    findChild<QLabel *>(QStringLiteral("labNoKeyring"))
        ->setVisible(probe.status == Platform::Keyring::Status::Unavailable);
}

std::optional<int> WinPrefs::portFromText(const QString &text)
{
    // Five digits at most, so toInt cannot overflow. " 8080 " gives 8080; "80a" and an empty field
    // fail here, while "0" and "65536" pass and are refused by the range test below.
    static const QRegularExpression digits(QStringLiteral("^\\s*\\d{1,5}\\s*$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int port = text.trimmed().toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

// Checks all the ports, even those of a server or proxy that is switched off, and stops at the
// first bad one.
bool WinPrefs::portsAreValid()
{
    for (const PortRow &row : portRows) {
        QLineEdit *edit = text(row.control);
        if (portFromText(edit->text()))
            continue;
        // The page is switched before the warning appears, so the field is in view behind it;
        // focus and selection follow once the warning is closed, ready for retyping.
        mPages->setCurrentRow(row.page);
        refusePort(edit->text(), row.what, this);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    return true;
}

void WinPrefs::storePorts()
{
    AppState *app = AppState::instance();
    for (const PortRow &row : portRows) {
        // A field that holds no valid port leaves the stored one as it was. After portsAreValid
        // this does not happen, but GetGUI itself does not check.
        if (const std::optional<int> port = portFromText(text(row.control)->text()))
            app->*row.preference = *port;
    }
}

void WinPrefs::GetGUI()
{
    AppState *app = AppState::instance();
    // Has to be taken before anything is stored, or the comparison at the end would find no
    // change.
    const ServerSettings before = ServerSettings::of(*app);
    for (const BoolRow &row : boolRows)
        app->*row.preference = box(row.control)->isChecked();
    if (app->Pref_DisableShortCuts)
        app->DisableShortCuts();
    else
        app->EnableShortCuts();
    app->Pref_DateTimeFormat = mDateFormat->currentIndex();
    app->Pref_PrintMode = box("chkPrintMode")->isChecked() ? 1 : 0;
    const bool notify = box("chkAllowNotifications")->isChecked();
    // Compares with the preference as it still stands, so this must precede the assignment below:
    // the centre is created only when notifications go from off to on.
    if (notify && !app->Pref_AllowNotifications)
        NotificationsGlobals::CreateNotificationCenter();
    app->Pref_AllowNotifications = notify;
    for (const TextRow &row : textRows)
        app->*row.preference = text(row.control)->text();
    storePorts();
    // Runs after all the values are stored, so a window that applies them sees the complete new
    // set. The cast gives null for windows that are not preference clients, this one's kind of
    // dialogs and menus among them, and they are passed over.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *terminal = dynamic_cast<PreferencesClient *>(window))
            terminal->ApplyPreferences();
    }
    const ServerSettings after = ServerSettings::of(*app);
    // Each server is set up again only if one of its own settings changed; a new HTTP port does
    // not touch the remote socket.
    if (before.remoteEnable != after.remoteEnable || before.remotePort != after.remotePort ||
        before.remotePoll != after.remotePoll)
        app->InitializeRemoteSocket();
    if (before.httpEnable != after.httpEnable || before.httpPort != after.httpPort)
        app->InitializeHTTPSocket();
    if (before.scripting != after.scripting)
        app->InitializeScripting();
}

void WinPrefs::btnOK_Action()
{
    // A refused port leaves everything unsaved and the window open. Otherwise the order is fixed:
    // WritePrefs needs the values that GetGUI puts into AppState.
    if (!portsAreValid())
        return;
    GetGUI();
    AppState::instance()->WritePrefs();
    close();
}

void WinPrefs::btnCancel_Action()
{
    close();
}

bool WinPrefs::_FileCloseWindow_Action()
{
    close();
    return true;
}

// QDialog calls this for Escape. Going through close() sends that key the same way as Cancel, so
// closeEvent and Event_Close run.
void WinPrefs::reject()
{
    btnCancel_Action();
}

void WinPrefs::closeEvent(QCloseEvent *event)
{
    // The flag makes Event_Close run once even if a further close event comes; ShowModal reads it
    // too. QDialog's own handler is not called, as it would call reject() and so close() again.
    if (!mClosed) {
        mClosed = true;
        Event_Close();
    }
    event->accept();
}

void WinPrefs::Event_Close()
{
    mTime->stop();
    // Stored after Cancel as well: the page last shown is not one of the edits that Cancel drops.
    if (AppState *app = AppState::instance())
        app->Pref_LastPrefTab = CurrentCanvas;
}

void WinPrefs::btnHelp_Action()
{
    // The bound is the table's length, so a page added behind the last entry has no help until it
    // gets one.
    if (CurrentCanvas < 0 || CurrentCanvas >= int(std::size(helpTopics)))
        return;
    if (const char *topic = helpTopics[CurrentCanvas])
        AppState::instance()->DoHelp(QLatin1String(topic));
}

void WinPrefs::btnCheckUpdate_Action()
{
    AppState *app = AppState::instance();
    const std::optional<int> proxyPort = portFromText(text("txtProxyPort")->text());
    // The port matters only when the proxy is ticked; otherwise a bad one is let through and 0 is
    // lent below. Returning here is harmless to the preferences, as none has been changed yet.
    if (box("chkUseProxy")->isChecked() && !proxyPort) {
        refusePort(text("txtProxyPort")->text(), "the HTTP Proxy", this);
        return;
    }
    // The check runs with what the window shows; the preferences end as they were.
    const PreferenceSnapshot kept(*app);
    app->Pref_UpdateCheckBeta = box("chkUpdateCheckBeta")->isChecked();
    app->Pref_UseProxy = box("chkUseProxy")->isChecked();
    app->Pref_ProxyIP = text("txtProxyIP")->text();
    app->Pref_ProxyPort = proxyPort.value_or(0);
    app->Pref_UseProxyAuthentication = box("chkUseProxyAuth")->isChecked();
    app->Pref_ProxyUsername = text("txtProxyUsername")->text();
    app->Pref_ProxyPassword = text("txtProxyPassword")->text();
    AboutModule::CheckUpdate(false);
    // Restored as soon as the call returns, not when the answer arrives, so CheckUpdate has to
    // take its settings before it returns.
    kept.restore(*app);
}

void WinPrefs::chkAllowNotifications_Action()
{
    const bool ticked = box("chkAllowNotifications")->isChecked();
    mTest->setEnabled(ticked);
    // Created at the tick, not at OK, so that the test button can be used at once. The preference
    // itself changes only in GetGUI.
    if (ticked)
        NotificationsGlobals::CreateNotificationCenter();
}

void WinPrefs::btnTest_Action()
{
    // Goes by the box and not by the stored preference, so a test works before OK.
    if (box("chkAllowNotifications")->isChecked())
        NotificationsGlobals::SendNotification(QStringLiteral("This is a test"),
                                               QStringLiteral("Brenvale"),
                                               QStringLiteral("Test Notification"), 0, 5000, 0);
}

void WinPrefs::tTime_Action()
{
    // Uses the format selected in the window, so the sample follows the list before anything is
    // stored.
    mDateTime->setText(AppState::GetTimeStamp(0, mDateFormat->currentIndex()));
}

void WinPrefs::btnRevealPreferences_Action()
{
    // Without an application object or a preferences object there is no folder to show, and the
    // button does nothing.
    if (AppState *app = AppState::instance(); app && app->Pref)
        Globals::Reveal(app->Pref->Dir());
}

void WinPrefs::btnRevealApp_Action()
{
    Globals::Reveal(Platform::programFolder());
}
