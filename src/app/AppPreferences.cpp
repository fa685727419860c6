// App: reading and writing the application preferences.
#include "app/App.h"

#include "common/EncodingUtils.h"
#include "common/Globals.h"
#include "common/MyMessageDialog.h"
#include "menus/Menu.h"
#include "platform/Keyring.h"
#include "stores/SessionStore.h"
#include "windows/AboutModule.h"
#include "windows/WinPrefs.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>

#include <variant>

namespace {

using Member = std::variant<bool App::*, int App::*, QString App::*>;

// Ties a key in the preferences file to a member of App and its default. The kind of member
// pointer held decides how the stored value is converted, so the default must be of the matching
// type.
struct PreferenceRow
{
    const char *key;
    Member member;
    QVariant defaultValue;
};

// Names the password both in the preferences file and in the keyring; it must equal the key in the
// table, or blanking the value would miss the one the row wrote.
const QString proxyPasswordKeyName = QStringLiteral("Pref_ProxyPassword");
const QString winHelpKey = QStringLiteral("Pref_WinHelp");

// Rows after the help window's geometry, in the order in which they are read and written.
const QList<PreferenceRow> &preferenceRows()
{
    // Built once, at the first call. The key is what existing files hold and need not match the
    // member, as "DisableShortCuts" shows; renaming a key would lose the value users have stored.
    static const QList<PreferenceRow> rows = {
        {"Pref_AutoRefreshSerialPorts", &App::Pref_AutoRefreshSerialPorts, true},
        {"Pref_RestoreLastSession", &App::Pref_RestoreLastSession, false},
        {"Pref_SkipSave", &App::Pref_SkipSave, false},
        {"Pref_AutoSave", &App::Pref_AutoSave, false},
        {"Pref_SmartPause", &App::Pref_SmartPause, true},
        {"Pref_DefaultIncludePort", &App::Pref_DefaultIncludePort, false},
        {"Pref_DefaultIncludeWindowPos", &App::Pref_DefaultIncludeWindowPos, false},
        {"Pref_TxMacroUseFkeys", &App::Pref_TxMacroUseFkeys, false},
        {"Pref_HelpUseBrowser", &App::Pref_HelpUseBrowser, false},
        {"Pref_UseScrollKeys", &App::Pref_UseScrollKeys, false},
        {"DisableShortCuts", &App::Pref_DisableShortCuts, false},
        {"Pref_AllowNotifications", &App::Pref_AllowNotifications, false},
        {"Pref_PrintMode", &App::Pref_PrintMode, 0},
        {"Pref_AvoidUIFlicker", &App::Pref_AvoidUIFlicker, false},
        {"Pref_DateTimeFormat", &App::Pref_DateTimeFormat, 0},
        {"Pref_RemoteSocketEnable", &App::Pref_RemoteSocketEnable, false},
        {"Pref_RemoteSocketPort", &App::Pref_RemoteSocketPort, 51413},
        {"Pref_HTTPSocketEnable", &App::Pref_HTTPSocketEnable, false},
        {"Pref_HTTPSocketPort", &App::Pref_HTTPSocketPort, 8080},
        {"Pref_AppleScriptEnable", &App::Pref_AppleScriptEnable, true},
        {"Pref_UpdateCheck", &App::Pref_UpdateCheck, false},
        {"Pref_UpdateCheckBeta", &App::Pref_UpdateCheckBeta, false},
        {"Pref_UseProxy", &App::Pref_UseProxy, false},
        {"Pref_ProxyIP", &App::Pref_ProxyIP, QString()},
        {"Pref_ProxyPort", &App::Pref_ProxyPort, 8080},
        {"Pref_UseProxyAuthentication", &App::Pref_UseProxyAuthentication, false},
        {"Pref_ProxyUsername", &App::Pref_ProxyUsername, QString()},
        {"Pref_ProxyPassword", &App::Pref_ProxyPassword, QString()},
        {"UserEmail", &App::Pref_UserEmail, QString()},
        {"SkipPortEnumeration", &App::Pref_SkipPortEnumeration, false},
        {"Pref_RemoteSocketUsePollTimer", &App::Pref_RemoteSocketUsePollTimer, false},
        {"Pref_ServersAllInterfaces", &App::Pref_ServersAllInterfaces, false},
    };
    return rows;
}

// Stored texts become the property's type; a text that does not convert gives the default.
bool toBool(const QVariant &stored, bool fallback)
{
    // A real boolean is taken as it is. Anything else is compared as text, so "TRUE" counts as
    // true, while "1" or an empty text gives the fallback.
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    const QString text = stored.toString();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return fallback;
}

int toInt(const QVariant &stored, int fallback)
{
    bool ok = false;
    // Spaces around the number are allowed: " 8080 " gives 8080. An empty text, "80a" or a number
    // too large for int clears ok and gives the fallback.
    const int value = stored.toString().trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// Visitor for one row: std::visit picks the overload that fits the row's member pointer. It holds
// the row by reference and is meant to live only for that call.
struct RowReader
{
    App *app;
    PreferencesNew *pref;
    const PreferenceRow &row;
    void operator()(bool App::*member) const
    {
        app->*member = toBool(pref->Get(row.key, row.defaultValue), row.defaultValue.toBool());
    }
    void operator()(int App::*member) const
    {
        app->*member = toInt(pref->Get(row.key, row.defaultValue), row.defaultValue.toInt());
    }
    void operator()(QString App::*member) const
    {
        app->*member = pref->Get(row.key, row.defaultValue).toString();
    }
};

struct RowWriter
{
    const App *app;
    PreferencesNew *pref;
    const PreferenceRow &row;
    // One template serves all three member types, since writing needs no conversion or fallback.
    template<typename T>
    void operator()(T App::*member) const
    {
        pref->Put(row.key, app->*member);
    }
};

QString paragraph()
{
    return QStringLiteral("\n\n");
}

} // namespace

QString App::proxyPasswordKey()
{
    // Must stay the same for passwords scrambled in older files to remain readable.
    return QStringLiteral("kBrnvlP");
}

void App::ReadPrefs()
{
    if (!Pref)
        Pref = std::make_unique<PreferencesNew>(QStringLiteral("Brenvale"));
    const bool fileRead = Pref->ReadFile();
    // The reset is offered only when a file was read and Shift is held down during the start. It
    // comes before any value is fetched, so that after a reset the lines below find the defaults.
    if (fileRead && keyboardModifiers().testFlag(Qt::ShiftModifier)) {
        const int answer = Globals::MsgBoxNew(
            QStringLiteral("Do you want to revert to the application default settings?") +
                paragraph() +
                QStringLiteral("The current application preferences will be overwritten."),
            0x21, QStringLiteral("Brenvale - Reset Settings?"));
        if (answer == 1)
            resetPreferences();
    }
    Pref_ExecutableFile = Pref->Get(QStringLiteral("ExecutableFile"), QString()).toString();
    Pref_Version = Pref->Get(QStringLiteral("Version"), QString()).toString();
    const QString executable = QCoreApplication::applicationFilePath();
    const QString version = AboutModule::ShortVersionString();
    // Also true on a first run or after a reset, when both stored texts are empty. The new values
    // reach the file with the next WritePrefs.
    if (Pref_ExecutableFile != executable || Pref_Version != version) {
        Pref_ExecutableFile = executable;
        Pref_Version = version;
        AssociateFileTypes();
    }
    Pref_WinHelp = Pref->GetWin(winHelpKey);
    readPreferenceRows();
    // Asked last, so that the preferences window opens on members already filled with their
    // defaults.
    if (!fileRead)
        askFirstRunQuestion();
}

void App::WritePrefs()
{
    if (!Pref)
        Pref = std::make_unique<PreferencesNew>(QStringLiteral("Brenvale"));
    Pref->Put(QStringLiteral("ExecutableFile"), Pref_ExecutableFile);
    Pref->Put(QStringLiteral("Version"), Pref_Version);
    Pref->PutWin(winHelpKey, Pref_WinHelp);
    writePreferenceRows();
    Pref->WriteFile();
    applyRemoteMenuVisibility();
}

void App::readPreferenceRows()
{
    for (const PreferenceRow &row : preferenceRows())
        std::visit(RowReader{this, Pref.get(), row}, row.member);
    // Needs the loop to have run: the row has put the file's raw text into Pref_ProxyPassword,
    // which is decoded or replaced here.
    readProxyPassword();
}

void App::writePreferenceRows()
{
    for (const PreferenceRow &row : preferenceRows())
        std::visit(RowWriter{this, Pref.get(), row}, row.member);
    // Must follow the loop, whose row has just put the plain password into Pref; this call blanks
    // it before WritePrefs writes the file.
    writeProxyPassword();
}

void App::readProxyPassword()
{
    // An older file kept the password scrambled: it is taken over once, and from the next write
    // on the file holds an empty value and the password lives in the keyring.
    const QByteArray stored = QByteArray::fromBase64(Pref_ProxyPassword.toLatin1());
    if (!stored.isEmpty()) {
        // Running the scrambled bytes through the same function with the same key gives back the
        // plain text.
        const QByteArray plain =
            EncodingUtils::EncryptString(stored, proxyPasswordKey().toLatin1());
        Pref_ProxyPassword = QString::fromUtf8(plain);
        // Leaves mKeyringProxyPassword unset, so the next write sees a difference and moves the
        // password into the keyring.
        return;
    }
    const Platform::Keyring::ReadResult read =
        Platform::Keyring::instance().readSecret(proxyPasswordKeyName);
    switch (read.status) {
    case Platform::Keyring::Status::Ok:
        Pref_ProxyPassword = read.secret;
        // Remembered so that a later write with an unchanged password leaves the keyring alone.
        mKeyringProxyPassword = read.secret;
        break;
    case Platform::Keyring::Status::NotFound:
        Pref_ProxyPassword.clear();
        // Records that the keyring is known to hold nothing, which compares equal to an empty
        // password and so spares a needless removal.
        mKeyringProxyPassword = QString();
        break;
    case Platform::Keyring::Status::Unavailable:
        // Without a keyring the password lives only as long as this run.
        Pref_ProxyPassword.clear();
        break;
    }
}

void App::writeProxyPassword()
{
    Pref->Put(proxyPasswordKeyName, QString());
    // An unset optional equals no text, not even an empty one, so the keyring is still asked when
    // its content is unknown.
    if (mKeyringProxyPassword == Pref_ProxyPassword)
        return;
    Platform::Keyring &keyring = Platform::Keyring::instance();
    const Platform::Keyring::Status status =
        Pref_ProxyPassword.isEmpty()
            ? keyring.removeSecret(proxyPasswordKeyName)
            : keyring.writeSecret(proxyPasswordKeyName, Pref_ProxyPassword);
    // Remembered only on success: if the keyring refuses, the difference remains and the next
    // WritePrefs tries again.
    if (status == Platform::Keyring::Status::Ok)
        mKeyringProxyPassword = Pref_ProxyPassword;
}

// Puts everything back to the defaults and returns false when a file could not be deleted. A
// failure does not stop the later steps; the paths are collected and shown together at the end.
bool App::resetPreferences()
{
    QStringList failures;
    if (!Pref->DeleteFile())
        failures.append(Pref->PrefsFile());
    // Empties the values in memory too, since ReadPrefs goes on to fetch from this same object.
    Pref->Clear();
    if (!Pref->DeletePagePrefsFile())
        failures.append(Pref->PagePrefsFile());
    if (Platform::Keyring::instance().removeSecret(proxyPasswordKeyName) ==
        Platform::Keyring::Status::Ok)
        mKeyringProxyPassword = QString();
    // Exists at start-up because Event_Open creates the stores before it reads the preferences.
    if (mSessionStore)
        mSessionStore->DeleteLastSession();
    if (recentFilesHook().deleteAll)
        recentFilesHook().deleteAll();
    for (const char *name : {"default.stc", "default.BrenvaleSettings"}) {
        const QString path = Pref->Dir() + QLatin1Char('/') + QLatin1String(name);
        // With no folder the path would be "/default.stc", at the root of the file system, so
        // nothing is removed then. A file that does not exist is no failure.
        if (!Pref->Dir().isEmpty() && QFile::exists(path) && !QFile::remove(path))
            failures.append(path);
    }
    if (failures.isEmpty())
        return true;
    // The reset goes on with the defaults; only the files named could not be removed.
    Globals::MsgBoxNew(QStringLiteral("Error resetting the preferences.") + paragraph() +
                           QStringLiteral("These files could not be deleted:\n") +
                           failures.join(QLatin1Char('\n')),
                       0x30, QStringLiteral("Brenvale - Warning"));
    return false;
}

void App::askFirstRunQuestion()
{
    MyMessageDialog dialog;
    dialog.Icon = Platform::DialogIcon::Question;
    dialog.ActionButton.Caption = QStringLiteral("Set Preferences");
    dialog.AlternateActionButton.Visible = true;
    dialog.AlternateActionButton.Caption = QStringLiteral("Use Defaults");
    dialog.CancelButton.Visible = false;
    dialog.Message = QStringLiteral("Preferences for Brenvale have not been set yet. Do you wish "
                                    "to set the preferences now?");
    dialog.Explanation = QStringLiteral("You can always set the preferences later via the "
                                        "\"Preferences...\" menu item.");
    if (dialog.ShowModal() == MyMessageDialog::Pressed::Action)
        WinPrefs::instance()->ShowModal();
    // Written after either answer, so that the next start finds a file and does not ask again.
    Pref->WriteFile();
}
