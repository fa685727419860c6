/*
 * Lays out two groups of check boxes and number fields, loads them from the dialog's edited
 * settings and writes them back. build must run first, because the limits, filling and applying
 * reach the controls through the dialog, which knows them once the form has placed them. Most
 * on/off settings go through three tables shared by fill and apply, so a box stays paired with the
 * same setting both ways. The two numbers, keep-on-top, window closure and unpausing have lines of
 * their own in both methods, and a new option of that kind needs one in each.
 */
#include "options/MiscellaneousPage.h"

#include "common/Globals.h"
#include "controls/NumberField.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "options/OptionValues.h"
#include "options/OptionsForm.h"
#include "options/WinConnOptions.h"
#include "terminal/TerminalOptionsHost.h"

#include <QCheckBox>
#include <QGroupBox>

namespace {

using Id = SettingId;

// The names are those given to the boxes in buildMisc; a name changed there must change here as
// well. The delay that goes with chkAutoReconnect is a number and is handled apart.
const OptionsPage::Switch Connecting[] = {{"chkSkipPortCheck", Id::SkipPortCheck},
                                          {"chkAutoConnect", Id::AutoConnect},
                                          {"chkAutoDisconnect", Id::AutoDisconnect},
                                          {"chkAutoReconnect", Id::AutoReconnect}};
// Three independent switches, not alternatives: any combination of them can be stored.
const OptionsPage::Switch Errors[] = {
    {"chkUseConnErrorNotifications", Id::UseConnectionErrorNotifications},
    {"chkErrorsLogToWindow", Id::ErrorsLogToWindow},
    {"chkErrorsLogToCaptureFile", Id::ErrorsLogToCaptureFile}};
// Named as in buildStatusBar. The order of the rows need not match the order of creation: the
// reset box is third here and created first there.
const OptionsPage::Switch StatusBar[] = {
    {"chkShowConnectionTimer", Id::ShowConnectionTimer},
    {"chkShowRxTxByteCounts", Id::ShowRxTxByteCounts},
    {"chkResetStatsWhenPortOpens", Id::ResetStatisticsWhenPortOpens},
    {"chkShowCaptureFile", Id::ShowCaptureFileName}};

// The label and the field get the same text except for the use case put in for %1. The limits
// named in it are plain words: the ones enforced come from settingLimits, so a change there calls
// for a change here too.
QString refreshHelp(const QString &useCase)
{
    return QStringLiteral(
               "Port/GUI Refresh Interval (ms)\n\nDetermines how frequenlty the port is being "
               "polled for new data and the GUI is refreshed. The default of 100 should be "
               "adequate "
               "for most users. \nIncreasing this value where timing is not critical can help with "
               "CPU power consumption on older systems or battery powered platforms.\nConversely, "
               "this value can be lowered if faster polling is required (e.g. for timing critical "
               "data logging use cases with %1). NOTE: lowering the refresh interval will increase "
               "the CPU load.\n\nMinimum Value: 10\nMaximum Value: 10,000")
        .arg(useCase);
}

// Shared by the delay field and its label, so the tool tip is the same over both. Its limits are
// text only, as in refreshHelp.
const QString DelayHelp =
    QStringLiteral("Reconnect Delay (ms):\t\n\nDetermines the delay between port rediscovery and "
                   "attempting to re-open the port.\n\nMinimum Value: 0\nMaximum Value: 10,000");

} // namespace

void MiscellaneousPage::build(OptionsForm &form)
{
    QWidget *canvas = form.canvas(10);
    // Tab number 2, against 3 for the status bar group, so focus passes through these options
    // first.
    QGroupBox *g = form.group(QStringLiteral("GroupMisc"), QStringLiteral("Misc. Options"),
                              {canvas, {5, 6, 326, 334}, 2});
    buildMisc(form, g);
    buildStatusBar(form, canvas);
    // The fields can be looked up once buildMisc has placed them, so the limits cannot be set
    // earlier. limit keeps the typing floor at 0 when the setting's minimum is above it: with a
    // minimum of 10, a 5 can be typed into the refresh field and apply turns it into 10.
    OptionValues::limit(d.txtRefreshInterval(), Id::RefreshInterval);
    OptionValues::limit(d.txtAutoReconnectDelay(), Id::AutoReconnectDelay);
    for (NumberField *field : {d.txtRefreshInterval(), d.txtAutoReconnectDelay()})
        d.bindFieldKeys(field);
}

// The rectangles decide where a control stands and the tab numbers the focus order, and the two
// differ: connect on open (0) and disconnect on close (1) come first, then the refresh interval
// (7) and reconnecting (8 and 9), while the port check at the top of the group has 17. Gaps in the
// numbers do no harm, as they are merely sorted.
void MiscellaneousPage::buildMisc(OptionsForm &form, QWidget *g)
{
    form.label(QStringLiteral("labRefreshInterval"),
               QStringLiteral("Port/GUI Refresh Interval (ms):"), {g, {10, 232, 220, 20}, 6},
               refreshHelp(QStringLiteral("millisecond-resolution timestamps")));
    form.number(QStringLiteral("txtRefreshInterval"), {g, {235, 232, 71, 22}, 7},
                refreshHelp(QStringLiteral("relative timestamps")));
    // The delay in the next field is stored whether this box is checked or not, so it is kept
    // while the option is off.
    form.check(
        QStringLiteral("chkAutoReconnect"),
        QStringLiteral("Automatically reconnect after port loss"), {g, {10, 105, 297, 20}, 8},
        QStringLiteral(
            "Automatically reconnect after port loss\n\nIf a device has suddenly disappeared "
            "before while the port was open, Brenvale will attempt to re-open the port if "
            "this option is enabled. This is useful when attached microcontrollers are being "
            "rebooted.\nThe delay between port rediscovery and attempting to open the port "
            "can be set in the field below.\nThis setting also applies to TCP client "
            "connections. Brenvale will attempt to reconnect if the connection to the server "
            "was lost."));
    form.number(QStringLiteral("txtAutoReconnectDelay"), {g, {235, 130, 71, 22}, 9}, DelayHelp);
    // Set in to x 33, against 10 for the check box above, which marks the delay as part of that
    // option.
    form.label(QStringLiteral("labRefreshInterval1"), QStringLiteral("Reconnect Delay (ms):"),
               {g, {33, 128, 160, 20}, 10}, DelayHelp);
    // In none of the tables, although it has a setting id like theirs, so fill and apply name this
    // box directly.
    form.check(QStringLiteral("chkUnpauseOnSend"), QStringLiteral("Unpause Display on Send"),
               {g, {10, 261, 297, 20}, 13},
               QStringLiteral("Unpause Display on Send\n\nIf checked and the display is currently "
                              "paused, Brenvale will automatically unpause the display when new "
                              "data is being transmitted by any means, including typing new data, "
                              "sending files, running transmit macros, etc."));
    // Kept in the edited frame values and not reached through a setting id. apply also has to act
    // on the window itself when this changes.
    form.check(QStringLiteral("chkKeepOnTop"), QStringLiteral("Always keep window on top"),
               {g, {10, 284, 297, 20}, 14},
               QStringLiteral("Always keep window on top\n\nIf checked, the Brenvale window will "
                              "always stay on top of other windows."));
    form.check(
        QStringLiteral("chkUseConnErrorNotifications"),
        QStringLiteral("Use connection error notifications"), {g, {10, 158, 297, 20}, 15},
        QStringLiteral("Use connection error notifications\n\nIf checked, Brenvale will show "
                       "notifications instead of error message boxes when connections errors "
                       "occur.\n\nNOTE: Notifications must be enabled via the Brenvale preferences "
                       "in order for connection error notifications to be generated.  Enabling "
                       "connection error notifications while notifications are disabled in the "
                       "preferences will result in no error messages being created."));
    form.check(QStringLiteral("chkPreventWindowClosure"), QStringLiteral("Prevent Window Closure"),
               {g, {10, 307, 297, 20}, 16},
               QStringLiteral("Prevent Window Closure\n\nIf checked, Brenvale will not allow the "
                              "window being closed by clicking the close button or the File > "
                              "Close Window menu item. This is to prevent accidental closure. The "
                              "only way to close the window is to quit Brenvale."));
    form.check(
        QStringLiteral("chkSkipPortCheck"), QStringLiteral("Skip Port Verification at Startup"),
        {g, {10, 24, 307, 20}, 17},
        QStringLiteral("Skip Port Verification at Startup\n\nIf enabled, Brenvale will not "
                       "check the validity of the port selection. If disabled, Brenvale will "
                       "notifiy the user that the port selection is invalid and offer the "
                       "option to select a new port."));
    form.check(QStringLiteral("chkAutoDisconnect"),
               QStringLiteral("Automatically disconnect on close"), {g, {10, 76, 307, 20}, 1},
               QStringLiteral("Automatically disconnect on close\n\nIf checked, the serial port is "
                              "closed automatically when the terminal window is being closed. If "
                              "unchecked, Brenvale will warn the user if it is attempted to close "
                              "the window while the connection is still open."));
    form.check(QStringLiteral("chkAutoConnect"), QStringLiteral("Automatically connect on open"),
               {g, {10, 53, 307, 20}, 0},
               QStringLiteral("Automatically connect on open\n\nIf enabled, the serial port "
                              "specified in the connection settings is opened automatically after "
                              "the connection settings are loaded."));
    form.check(QStringLiteral("chkErrorsLogToWindow"),
               QStringLiteral("Add connection errors to received data"),
               {g, {10, 181, 297, 20}, 18},
               QStringLiteral("Add connection errors to received data\n\nIf checked, Brenvale will "
                              "add timestamped connection error messages to the received data in "
                              "the terminal window."));
    form.check(QStringLiteral("chkErrorsLogToCaptureFile"),
               QStringLiteral("Add connection errors to capture file"), {g, {10, 204, 297, 20}, 19},
               QStringLiteral("Add connection errors to capture file\n\nIf checked, Brenvale will "
                              "add timestamped connection error messages to the current capture "
                              "file (if file capture is enabled)."));
}

// The group starts at y 352, 12 below the end of the first one (6 + 334 = 340). Its tab numbers
// follow the order of creation, so focus begins at the reset box, which stands third from the top.
void MiscellaneousPage::buildStatusBar(OptionsForm &form, QWidget *canvas)
{
    QGroupBox *g = form.group(QStringLiteral("grpStatusBar"), QStringLiteral("Status Bar Options"),
                              {canvas, {5, 352, 326, 124}, 3});
    form.check(
        QStringLiteral("chkResetStatsWhenPortOpens"),
        QStringLiteral("Reset Statistics when Port opens"), {g, {38, 72, 284, 20}, 0},
        QStringLiteral("Reset Statistics when Port opens\n\nIf checked, the connection timer "
                       "as well as the the byte counts are reset when the port is opened."));
    form.check(
        QStringLiteral("chkShowRxTxByteCounts"), QStringLiteral("Show Send/Receive Byte Counts"),
        {g, {15, 49, 297, 20}, 1},
        QStringLiteral("Show Send/Receive Byte Counts\n\nIf checked, the byte counts for sent "
                       "as well as received data is displayed in the Brenvale status bar."));
    form.check(
        QStringLiteral("chkShowConnectionTimer"), QStringLiteral("Show Connection Timer"),
        {g, {15, 26, 297, 20}, 2},
        QStringLiteral("Show Connection Timer\n\nIf checked, a connection timer is displayed "
                       "in the Brenvale status bar."));
    form.check(QStringLiteral("chkShowCaptureFile"), QStringLiteral("Show Capture File Name"),
               {g, {15, 95, 297, 20}, 3},
               QStringLiteral("Show Capture File Name\n\nIf checked, the capture file name is "
                              "displayed Brenvale status bar when a capture is running."));
}

// The terminal passed in is not used: the values come from the dialog's edited settings.
void MiscellaneousPage::fill(TerminalOptionsHost &)
{
    SettingsAccess &s = d.editedAccess();
    fillSwitches(s, Connecting);
    // QString::number writes plain digits without group separators, so the text reads back as the
    // same number.
    d.txtAutoReconnectDelay()->setText(QString::number(d.edited().connection.AutoReconnectDelay));
    fillSwitches(s, Errors);
    d.txtRefreshInterval()->setText(QString::number(d.edited().view.RefreshInterval));
    d.chkUnpauseOnSend()->setChecked(s.flag(Id::UnpauseOnSend));
    d.chkKeepOnTop()->setChecked(d.edited().frame.KeepOnTop);
    d.chkPreventWindowClosure()->setChecked(d.edited().frame.PreventWindowClosure);
    fillSwitches(s, StatusBar);
}

void MiscellaneousPage::apply(TerminalOptionsHost &w)
{
    SettingsAccess &s = d.editedAccess();
    applySwitches(s, Connecting);
    // wholeInt cuts a fraction and holds the value to the range of an int; an empty field gives 0,
    // which the help text names as the lowest delay.
    d.edited().connection.AutoReconnectDelay =
        OptionValues::wholeInt(d.txtAutoReconnectDelay()->text());
    applySwitches(s, Errors);
    // The setting's own limits are applied here, since the field lets smaller numbers through.
    // With limits of 10 and 10,000, an empty field reads as 0 and becomes 10, while 50.7 becomes
    // 50. The cast relies on those limits fitting an int.
    d.edited().view.RefreshInterval =
        int(OptionValues::clamped(d.txtRefreshInterval()->text(), Id::RefreshInterval));
    // Marked without comparing old and new values, so an OK that alters nothing counts as a change
    // too.
    w.setContentsChanged(true);
    s.setSettingValue(Id::UnpauseOnSend, d.chkUnpauseOnSend()->isChecked());
    const bool onTop = d.chkKeepOnTop()->isChecked();
    // Must come before the assignment below overwrites the old value; after it the two would be
    // equal and TopMost would not be called. An unchanged box leaves the window alone.
    if (onTop != d.edited().frame.KeepOnTop)
        Globals::TopMost(w.optionsWindow(), onTop);
    d.edited().frame.KeepOnTop = onTop;
    d.edited().frame.PreventWindowClosure = d.chkPreventWindowClosure()->isChecked();
    applySwitches(s, StatusBar);
}
