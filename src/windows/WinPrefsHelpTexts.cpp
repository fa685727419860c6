// WinPrefs: the help texts that the controls show as tooltips.
#include "windows/WinPrefs.h"

#include <QWidget>

namespace {

// Gives the controls of the preferences window their tooltips, matched by object name. A table
// pairs each text with one or more names, so that a check box and the label and field belonging to
// it can show the same help. setHelpTexts() walks the table, searches the dialog's children for
// each name and sets the text on the control it finds. It therefore has to run after the pages are
// built, which CreateControls() sees to by calling it near its end. The table is shared by
// successive windows, while the tooltips belong to the controls and go with them.
struct HelpText
{
    // Object names exactly as the form sets them, including case: "LabProxyIP" begins with a
    // capital, "labProxyUsername" does not. A name that matches no control gives no error, only a
    // missing tooltip, so renaming a control in the form means changing it here too.
    QStringList controls;
    const char *text;
};

// Follows the pattern of the table: a heading line, an empty line, then the explanation. The texts
// contain no markup, so Qt shows them as plain text and keeps the line breaks written as \n.
const char *const scriptingText =
    "Enable D-Bus Scripting\n\nIf enabled, Brenvale will listen to scripting calls on the D-Bus "
    "session bus.";
// One text for the whole proxy group; its table entry lists nine controls, from the check box to
// the password field.
const char *const proxyText =
    "Proxy Settings\n\nIf required for the local network, necessary proxy settings to allow "
    "Brenvale to check for updates can be configured here. ";

// Hands out the table by constant reference, so callers read the one shared copy and cannot change
// it.
const QList<HelpText> &helpTexts()
{
    // A local static is built on the first call and reused afterwards, so the string lists cost
    // nothing at program start and are not rebuilt for the next window. No name stands in two
    // entries; if one did, the later entry would win, because setToolTip() replaces the earlier
    // text. To add help for a new control, add an entry here, or add its name to an existing entry
    // when it should share that text.
    static const QList<HelpText> texts = {
        {{"chkRestorePreviousSessions"},
         "Restore previous session\n\nIf checked, Brenvale will try to restore the all open "
         "terminal windows from the previous session at startup."},
        {{"chkAllowNotifications"},
         "Enable Notifications\n\nIf checked, Brenvale will generate notifications for certain "
         "evens, such as the addition or removal of serial ports from the system."},
        {{"chkTxMacroUseFkeys"},
         "Assign Macros to F-Keys\n\nIf enabled, F-Keys will automatically be assigned to any "
         "defined macros. If disabled, numeric keyboard shortcuts will be assigned."},
        {{"chkHelpUseBrowser"},
         "Use web browser to display help\n\nIf enabled, the systems default web browser will be "
         "used to display the help topics. Otherwise, a built in help viewer will be used."},
        {{"chkUseScrollKeys"},
         "Use Home/End/PgUp/PgDown to scroll\n\nIf checked, pressing the Home, End, Page Up, or "
         "Page Down keys will scroll the window contents. If unchecked, Brenvale will send the "
         "respective keystrokes via the serial port."},
        {{"chkPrintMode"},
         "Print plain text as styled text\n\nIf checked, Brenvale will print the plain text view "
         "contents in styled fashion as they are show. This is useful when keyword formatting or "
         "ANSI control sequence formatting is enabled.\nIf unchecked, standard plain text "
         "printing will be used."},
        {{"chkSmartPause"},
         "Smart Display Pausing\n\nIf enabled, the terminal display can be paused simply by "
         "scrolling up. Scrolling back to the bottom unpauses the display."},
        {{"chkDisableShortcuts"},
         "Disable Menu Shortcuts\n\nDisables the menu short cuts in order to be able to send CTRL "
         "characters via the terminal."},
        {{"chkAvoidUIFlicker"},
         "Avoid Plain Text Flicker\n\nIf checked, avoids flicker in Plain Text View Mode on "
         "certain Linux platforms (such as e.g. Raspberry Pi) by only appending new data rather "
         "than refreshing the text display with the entrire receive buffer contents.\nNOTE: This "
         "may cause certain Special Character Handling options (such as e.g. handing BS or DEL "
         "characters and filtering/handling of ANSI escape sequences, etc) to not function "
         "properly."},
        {{"pDateFormat"},
         "Timestamp Format\n\nSQL Date/Time:\nIf selected, timestamps use the YYYY-MM-DD "
         "HH:MM:SS formats for date and time.\n\nLocal System Format, long:\nIf selected, "
         "timestamps use the format as determined by the user's local system settings. Includes "
         "time zone information.\n\nLocal System Format, short:\nIf selected, timestamps use the "
         "format as determined by the user's local system settings. No time zone information."},
        {{"labDateTime"},
         "Timestamp Format\n\nSQL Date/Time:\nIf selected, timestamps use the YYYY-MM-DD "
         "HH:MM:SS formats for date and time.\n\nLocal System Format:\nIf selected, timestamps "
         "use the format as determined by the user's local system settings."},
        {{"chkAutoRefreshSerialPorts"},
         "Refresh Serial ports on opening Options\n\nWhen enabled, the list of serial ports is "
         "refreshed automatically when the Connection Options are opened."},
        {{"chkSkipSave"},
         "Skip save Prompt for unsaved Settings\n\nIf checked, Brenvale will not ask whether or "
         "not to save unsaved settings when closing terminal windows."},
        {{"chkAutoSave"},
         "Automatically save unsaved Settings\n\nWhen enabled, and \"Skip save Prompt for unsaved "
         "Settings\" is turned, Brenvale will attempt to automatically save the current "
         "settings.\n\nNOTE: if the current settings have not previously been saved to a settings "
         "file, Brenvale can't automatically save the settings."},
        {{"chkIncludePort"},
         "Include Port Selection\n\nIf checked, the port selection will be saved in the default "
         "settings.\n\nNote that it is recommend to disable this setting unless the selected "
         "serial port is always available."},
        {{"chkIncludeWindow"},
         "Include Window Position and Size\n\nIf checked, the window position and size will be "
         "saved in the default settings, and new terminal windows will open in the same location "
         "with the same size.\nIf unchecked, the OS will place new windows according to its "
         "default behavior."},
        {{"chkRemoteSocket", "labPort", "txtPort"},
         "Enable Remote Control Socket\n\nIf enabled, Brenvale listens for commands (compliant "
         "with the Brenvale Remote Control Socket Protocol) on the specified port."},
        {{"chkHTTPSocket", "labHTTPPort", "txtHTTPPort"},
         "Enable HTTP Server\n\nIf enabled, Brenvale will run a HTTP server at the specified "
         "port. A web browser can be directed to the local IP at the specified port to access and "
         "execute many of Brenvale's functions."},
        {{"chkAppleScript"}, scriptingText},
        {{"chkUpdateCheck"},
         "Check for updates at startup\n\nIf checked, Brenvale will check for updates when the "
         "applications starts."},
        {{"chkUpdateCheckBeta"},
         "Include development releases\n\nIf checked, development releases will be included when "
         "checking for available updates."},
        {{"chkUseProxy", "LabProxyIP", "txtProxyIP", "txtProxyPort", "chkUseProxyAuth",
          "labProxyUsername", "txtProxyUsername", "labProxyPassword", "txtProxyPassword"},
         proxyText},
        {{"chkSkipPortEnumeration"},
         "Skip automatic Serial Port Enumeration\n\nIf checked, automatic serial port enumeration "
         " will be skipped. This will result in none of the discoverable serial ports will be "
         "listed in the Connection Options. Only valid ports contained in the 'ports.ini' will be "
         "listed."},
        {{"chkRemoteSocketUsePollTimer"},
         "Use Remote Control Socket Poll Timer\n\nIf checked, Brenvale will poll the Remote "
         "Control Socket every 50 ms while a controlling program is connected. This will minimize "
         "the response time of the Remote Control "
         "Socket which can be helpful for timing-critical applications. However, enabling this "
         "option will also increase Brenvales CPU load."},
    };
    // The reference stays valid after the return because the list is static.
    return texts;
}

} // namespace

// Sets tooltips and nothing else, so running it again would only set the same texts once more.
// Controls created after the call get no tooltip from it.
void WinPrefs::setHelpTexts()
{
    for (const HelpText &entry : helpTexts()) {
        // An entry with several names sets its text once per name: the remote socket entry reaches
        // the check box, the "Port:" label and the port field, so the help appears over any of the
        // three.
        for (const QString &name : entry.controls) {
            // findChild() searches the whole tree below the dialog, which matters because the
            // controls sit several levels down, inside group, page and stack. Asking for QWidget
            // lets one lookup serve check boxes, fields, labels and the combo box alike. It
            // returns nullptr when nothing matches, and the name is then skipped. The text is
            // decoded as UTF-8, so the table may hold characters beyond ASCII.
            if (QWidget *control = findChild<QWidget *>(name))
                control->setToolTip(QString::fromUtf8(entry.text));
        }
    }
}
