/*
 * Builds two pages of capture options and moves their values between the controls and the settings
 * being edited. On each page build creates the controls, fill loads them from d.editedAccess() and
 * apply writes them back there, so build has to come first. Check boxes travel through tables that
 * pair a control name with a setting, while pop-ups and text fields are copied one by one. The
 * capture folder is the exception in how it is entered: it comes from a folder chooser and is
 * checked for existence before it reaches its field.
 */
#include "options/FileCapturePage.h"

#include "common/FileChooser.h"
#include "controls/HexField.h"
#include "controls/NewBevelButton.h"
#include "core/SettingsBinding.h"
#include "options/OptionsForm.h"
#include "options/WinConnOptions.h"
#include "stores/AppState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>

namespace {

using Id = SettingId;

// Help texts used by more than one control are kept here, so that a label and the field beside it
// show the same words.
const QString TerminationHelp = QStringLiteral(
    "Termination String\n\nThis specifies the string with which Brenvale expects the received "
    "data to be terminated if waiting for termination string is enabled.");
const QString FormatHelp = QStringLiteral(
    "Capture Format\n\nData can be either captured in the following formats:\n- \"Raw\": received "
    "data is captured exactly as it is received\n- \"Hexadecimal\": received data is captured in "
    "hexadecimal format\n- \"Plain Text\": received data is processed using the \"Special "
    "Character Handling\" options before capturing to file.");
const QString TypeHelp = QStringLiteral(
    "Timestamp Type\n\nDate and Time:\n- Current date and time. The format is per the preferences "
    "setting.\n\nTime only:\n- Current time only. The format is per the preferences setting.\n\n"
    "Time + Milliseconds\n- Time with millisecond resolution. Format: HH:MM:SS.sss");
const QString PathHelp =
    QStringLiteral("Capture File Location\n\nSpecifies the path to the folder where automatically "
                   "started data capture files are stored.");
const QString NameHelp = QStringLiteral(
    "Auto Capture File Name\n\nSpecifies a custom file name auto capture files when “Append to "
    "auto capture file” is enabled. Leave this field blank to let Brenvale choose the default "
    "auto capture file name.\nWhen “Append to auto capture file” is disabled, Brenvale will "
    "choose the Auto Capture File Name automatically.");

// Each name repeats the string given to form.check in build, including the doubled "StringString",
// so a rename has to be made in both places. fill and apply share this table; a new check box
// added here is covered by both.
constexpr OptionsPage::Switch CaptureSwitches[] = {
    {"chkCaptureFormatHexData", Id::CaptureFormatHexData},
    {"chkCaptureTimeStamp", Id::CaptureTimeStamp},
    {"chkCaptureWaitForTerminationStringString", Id::CaptureWaitForTerminationString},
    {"chkRetainTerminationString", Id::CaptureRetainTerminationString},
    {"chkCaptureLocalEcho", Id::CaptureLocalEcho},
    {"chkCaptureLabelRXTX", Id::CaptureLabelRXTX},
    {"chkCaptureFileStaysOpen", Id::CaptureFileStaysOpen},
    {"chkCaptureAutostart", Id::CaptureAutostart},
    {"chkCaptureAppend", Id::CaptureAutoAppend},
    {"chkAskForFilename", Id::CaptureAskForFilename}};

// Used by AdvancedPage alone; the trigger texts that belong to these switches are copied
// separately in its fill and apply.
constexpr OptionsPage::Switch TriggerSwitches[] = {
    {"chkCaptureStartTriggerEnable", Id::CaptureStartTriggerEnable},
    {"chkCaptureStopTriggerEnable", Id::CaptureStopTriggerEnable}};

// A pop-up's row goes back only while one is selected.
void applyRow(SettingsAccess &s, Id id, const QComboBox *popup)
{
    // A combo box without a selection reports -1. Skipping it keeps the previous setting instead
    // of storing -1 as a format number.
    if (popup->currentIndex() >= 0)
        s.setSettingValue(id, qint64(popup->currentIndex()));
}

} // namespace

// Controls of the group are given rectangles in the group's own coordinates, starting near 10, not
// in those of the canvas. The helpers add further controls to the same group, so a new row must be
// fitted in among the rectangles of all three methods.
void FileCapturePage::build(OptionsForm &form)
{
    QWidget *canvas = form.canvas(4);
    QGroupBox *g = form.group(QStringLiteral("GroupCaptureText"),
                              QStringLiteral("Capture File Options"), {canvas, {5, 5, 326, 474}});
    form.check(QStringLiteral("chkCaptureLocalEcho"), QStringLiteral("Capture Transmit Data"),
               {g, {10, 212, 307, 20}, 2},
               QStringLiteral("Capture Transmit Data\n\nIf checked, the transmitted data will be "
                              "captured in addition the received data."));
    form.check(
        QStringLiteral("chkCaptureFileStaysOpen"),
        QStringLiteral("Leave File open while capturing"), {g, {10, 258, 307, 20}, 3},
        QStringLiteral("Leave File open while capturing\n\nIf checked (default), Brenvale will "
                       "maintain a lock on the capture file by leaving it open as long as "
                       "capturing is in progress.\nIf unchecked, the file will be closed each time "
                       "after writing to it, and reopened when new data arrives. This allows "
                       "other applications to read the contents of the capture file while "
                       "capturing is in progress."));
    buildFormat(form, g);
    buildAutostart(form, g);
    // Has to follow buildFormat, which creates the termination string field.
    d.bindFieldKeys(d.txtCaptureTerminationString());
}

// Adds the format, timestamp and termination rows. A left edge of 28 instead of 10 sets an option
// under the one it depends on: the termination string at top 158 sits below its "Wait" check box
// at 133.
void FileCapturePage::buildFormat(OptionsForm &form, QWidget *g)
{
    form.check(QStringLiteral("chkCaptureTimeStamp"),
               QStringLiteral("Add timestamps to captured data"), {g, {10, 83, 307, 20}, 5},
               QStringLiteral("Add timestamps to captured data\n\nIf checked, received data will "
                              "be prepended with a timestamp before being captured to the capture "
                              "file. This occurs each time new data is available. Timestamps will "
                              "only be added to captured data."));
    form.check(
        QStringLiteral("chkCaptureWaitForTerminationStringString"),
        QStringLiteral("Wait for termination string"), {g, {10, 133, 259, 20}, 6},
        QStringLiteral("Wait for termination string\n\nIf checked, Brenvale will wait for the "
                       "specified termination string before the received data is captured to the "
                       "capture file. This is useful for datalogging equipment that terminate "
                       "their data with specific characters such as CR+LF. Enabling this option "
                       "will capture one line of data each time the termination string is "
                       "received. This can be especially useful when timestamps are enabled.\n\n"
                       "This option has no effect when capturing in Hex format and 'Format "
                       "Hexadecimal Data' is enabled."));
    form.label(QStringLiteral("LabCaptureTerminationString"),
               QStringLiteral("Termination String (Hex):"), {g, {28, 158, 177, 20}, 7},
               TerminationHelp);
    form.hex(QStringLiteral("txtCaptureTerminationString"), {g, {208, 157, 91, 22}, 8},
             TerminationHelp);
    form.label(QStringLiteral("labCaptureFormat"), QStringLiteral("Capture Format:"),
               {g, {10, 26, 109, 20}, 9}, FormatHelp);
    // The row number itself is what apply stores: 0 for raw, 1 for hexadecimal, 2 for plain text.
    // Reordering the entries or inserting one before the end would change the meaning of settings
    // already saved.
    form.popup(QStringLiteral("popCaptureFormat"), {"Raw Data", "Hexadecimal", "Plain Text"}, 0,
               {g, {137, 26, 123, 20}, 10}, FormatHelp);
    // Stored by row number as well, so the order of these three entries is fixed in the same way.
    form.popup(QStringLiteral("popTimeStampFormat"),
               {"Date and Time", "Time only", "Time + Milliseconds"}, 0,
               {g, {87, 108, 220, 20}, 11}, TypeHelp);
    form.label(QStringLiteral("labTimeStampFormat"), QStringLiteral("Type:"),
               {g, {28, 103, 54, 20}, 12}, TypeHelp);
}

// Adds the automatic capture rows and, after them, several check boxes whose rectangles place them
// among the rows of the other two methods.
void FileCapturePage::buildAutostart(OptionsForm &form, QWidget *g)
{
    form.check(QStringLiteral("chkCaptureAutostart"), QStringLiteral("Autostart on open"),
               {g, {10, 281, 307, 20}, 13},
               QStringLiteral("Autostart on open\n\nIf enabled, capturing to text file is started "
                              "automatically after the connection settings are loaded. The path "
                              "to where the data is stored can be set via the field below."));
    NewBevelButton *browse = form.bevel(QStringLiteral("btnCapturePath"), QStringLiteral("..."),
                                        {g, {294, 330, 22, 22}, 14}, PathHelp);
    // Keeps the keyboard focus where it was when the button is clicked, and takes the button out
    // of the Tab sequence.
    browse->setFocusPolicy(Qt::NoFocus);
    // Passing d as the context ends the connection when d is destroyed. The lambda holds a pointer
    // to this page, so the page must stay alive for as long as the button can still fire.
    QObject::connect(browse, &NewBevelButton::Action, &d, [this] { btnCapturePath_Action(); });
    // Read-only for the user, so the text changes only through code: fill loads the stored path
    // and btnCapturePath_Action sets a chosen one.
    form.text(QStringLiteral("txtCapturePath"), {g, {28, 330, 262, 22}, 15}, PathHelp)
        ->setReadOnly(true);
    form.label(QStringLiteral("labCapturePath"), QStringLiteral("Capture File Location:"),
               {g, {28, 304, 259, 20}, 16}, PathHelp);
    // The placeholder shows only while the field is empty and is not part of text(), so a blank
    // field is stored as an empty name, not as this hint.
    form.text(QStringLiteral("txtCaptureFilename"), {g, {28, 438, 290, 22}, 18}, NameHelp)
        ->setPlaceholderText(QStringLiteral("Leave blank for default file name"));
    form.label(QStringLiteral("labCaptureFilename"), QStringLiteral("Auto Capture File Name:"),
               {g, {28, 412, 259, 20}, 19}, NameHelp);
    // Although created here, this box belongs to the format rows: its top of 56 falls between the
    // format pop-up at 26 and the timestamp box at 83. "Retain termination string" at 183 likewise
    // follows the termination field at 157, and the RX/TX box at 235 sits between two boxes made
    // in build.
    form.check(
        QStringLiteral("chkCaptureFormatHexData"), QStringLiteral("Format Hexadecimal Data"),
        {g, {28, 56, 259, 20}, 20},
        QStringLiteral("Format Hexadecimal Data\n\nIf checked, data captured in hexadecimal format "
                       "will be formatted such that a line break is inserted after every 16 "
                       "bytes.\nIf unchecked, data captured in hexadecimal will simply be written "
                       "to the capture file without the insertion of any line breaks.\nNote that "
                       "timestamps will force a line break regardless of this setting."));
    form.check(
        QStringLiteral("chkRetainTerminationString"), QStringLiteral("Retain termination string"),
        {g, {28, 183, 241, 20}, 21},
        QStringLiteral("Retain termination string\n\nIf checked, thermination string will be "
                       "included in the captured data. If unchecked, the termination string will "
                       "be omitted and not captured to file."));
    form.check(
        QStringLiteral("chkCaptureLabelRXTX"), QStringLiteral("Add RX/TX Labels"),
        {g, {10, 235, 246, 20}, 22},
        QStringLiteral("Add RX/TX Labels\n\nIf enabled, received data will be labeled with a "
                       "\"Received\" label in the capture file. If \"Capture Transmit Data\" is "
                       "enabled, sent data will be labeled with \"Sent\" label."));
    form.check(
        QStringLiteral("chkCaptureAppend"), QStringLiteral("Append to auto capture file"),
        {g, {10, 389, 307, 20}, 17},
        QStringLiteral("Append to auto capture file\n\nIf disabled (default), a new auto capture "
                       "file is created each time auto capture is started (i.e. each time the "
                       "connection settings are loaded). A new auto capture file name will be "
                       "timestamped with the time at which the file was created.\nIf this option "
                       "is enabled and a capture file already exists, Brenvale will append new "
                       "data to the existing file.\nIf this option is enabled and a capture file "
                       "does not already exist, Brenvale will create one in the specified "
                       "location.\nNOTE: This option should not be enabled for connection "
                       "settings that are saved as default."));
    form.check(
        QStringLiteral("chkAskForFilename"), QStringLiteral("Prompt for File Name"),
        {g, {28, 357, 259, 20}, 23},
        QStringLiteral("Prompt for File Name\n\nIf checked, Brenvale will ask the user for a "
                       "capture file name before the auto capture is started. If unchecked, "
                       "Brenvale will use the default auto capture filename."));
}

// Lets the user pick the capture folder and changes only the text field; the setting itself is not
// written until apply runs.
void FileCapturePage::btnCapturePath_Action()
{
    const QString shown = d.txtCapturePath()->text();
    // The field holds the path with the platform's separators, while Qt works with forward
    // slashes, so it is converted before the lookup.
    const QFileInfo current(QDir::fromNativeSeparators(shown));
    // The chooser opens at the shown folder only if that still exists. A blank field or a folder
    // since removed gives an empty start path.
    const QString start =
        !shown.isEmpty() && current.isDir() ? current.absoluteFilePath() : QString();
    const FileChooser::Words words{QStringLiteral("Capture File Path"), QStringLiteral("Select"),
                                   QStringLiteral("Select a location")};
    const QString chosen = FileChooser::folder(nullptr, words, start);
    // No folder came back, so the field keeps its present path.
    if (chosen.isEmpty())
        return;
    // A folder typed into the chooser that is not there would make every automatic capture fail.
    if (!QFileInfo(chosen).isDir()) {
        // Without an AppState the message is dropped, but the folder is still refused, because the
        // return below stands outside this test.
        if (AppState *app = AppState::instance())
            app->ErrorMessage(QStringLiteral("Brenvale - Warning"),
                              QStringLiteral("The folder \"%1\" does not exist.")
                                  .arg(QDir::toNativeSeparators(chosen)),
                              QStringLiteral("Please select an existing folder."), nullptr, false,
                              3);
        return;
    }
    // apply stores this text as it stands, so the setting also carries the platform's separators;
    // on Windows "C:/Logs" is kept as "C:\Logs".
    d.txtCapturePath()->setText(QDir::toNativeSeparators(chosen));
}

// Loads the controls from the edited settings; the terminal passed in is not used. Any setting
// added here needs its counterpart in apply, or changes made on the page would be lost.
void FileCapturePage::fill(TerminalOptionsHost &)
{
    SettingsAccess &s = d.editedAccess();
    fillSwitches(s, CaptureSwitches);
    // A stored number beyond the last row leaves the combo box without a selection, and applyRow
    // then leaves that stored number untouched.
    d.popCaptureFormat()->setCurrentIndex(int(s.integer(Id::CaptureFormat)));
    d.popTimeStampFormat()->setCurrentIndex(int(s.integer(Id::CaptureTimeStampFormat)));
    // The setting holds raw bytes, which may be unprintable control characters, so the field shows
    // them as hexadecimal text. apply converts them back with AppState::plain.
    d.txtCaptureTerminationString()->setText(
        AppState::hexadecimal(s.bytes(Id::CaptureTerminationString)));
    d.txtCaptureFilename()->setText(s.text(Id::CaptureAutoFilename));
    d.txtCapturePath()->setText(s.text(Id::CapturePath));
}

// Writes the page back to the edited settings. Apart from an unselected pop-up, values are stored
// whether or not the option they depend on is checked, so a termination string survives while
// waiting for it is switched off.
void FileCapturePage::apply(TerminalOptionsHost &)
{
    SettingsAccess &s = d.editedAccess();
    applyRow(s, Id::CaptureFormat, d.popCaptureFormat());
    applyRow(s, Id::CaptureTimeStampFormat, d.popTimeStampFormat());
    applySwitches(s, CaptureSwitches);
    // The reverse of the conversion in fill; storing the field's text directly would save the
    // hexadecimal digits instead of the bytes they stand for.
    s.setSettingValue(Id::CaptureTerminationString,
                      AppState::plain(d.txtCaptureTerminationString()->text()));
    s.setSettingValue(Id::CaptureAutoFilename, d.txtCaptureFilename()->text());
    s.setSettingValue(Id::CapturePath, d.txtCapturePath()->text());
}

// Lays out two equal blocks, start trigger above stop trigger. The second repeats the first 47
// points lower, for example 31 and 78 for the check boxes, so a change to one block's spacing
// needs the same change in the other.
void AdvancedPage::build(OptionsForm &form)
{
    QWidget *canvas = form.canvas(11);
    QGroupBox *g = form.group(QStringLiteral("grpAdvanced"), QStringLiteral("Advanced Settings"),
                              {canvas, {5, 5, 327, 295}});
    form.check(QStringLiteral("chkCaptureStartTriggerEnable"),
               QStringLiteral("Enable Capture Start Trigger"), {g, {14, 31, 298, 20}, 0});
    form.label(QStringLiteral("labCaptureStartTrigger"), QStringLiteral("Trigger:"),
               {g, {37, 53, 60, 20}, 1});
    form.text(QStringLiteral("txtCaptureStartTrigger"), {g, {98, 51, 214, 22}, 2});
    form.check(QStringLiteral("chkCaptureStopTriggerEnable"),
               QStringLiteral("Enable Capture Stop Trigger"), {g, {14, 78, 298, 20}, 3});
    form.label(QStringLiteral("labCaptureStopTrigger"), QStringLiteral("Trigger:"),
               {g, {37, 100, 60, 20}, 4});
    form.text(QStringLiteral("txtCaptureStopTrigger"), {g, {98, 98, 214, 22}, 5});
}

// The trigger texts are shown exactly as stored, without the hexadecimal conversion that the
// termination string goes through on the capture page.
void AdvancedPage::fill(TerminalOptionsHost &)
{
    SettingsAccess &s = d.editedAccess();
    fillSwitches(s, TriggerSwitches);
    d.txtCaptureStartTrigger()->setText(s.text(Id::CaptureStartTrigger));
    d.txtCaptureStopTrigger()->setText(s.text(Id::CaptureStopTrigger));
}

// Stores the switches and both texts independently, so a trigger's text is kept when its check box
// is cleared and is there again once it is re-enabled.
void AdvancedPage::apply(TerminalOptionsHost &)
{
    SettingsAccess &s = d.editedAccess();
    applySwitches(s, TriggerSwitches);
    s.setSettingValue(Id::CaptureStartTrigger, d.txtCaptureStartTrigger()->text());
    s.setSettingValue(Id::CaptureStopTrigger, d.txtCaptureStopTrigger()->text());
}
