/*
 * Lets the user edit the transmit settings and converts between their stored form and the text in
 * the fields. Two tables tie control names to settings; build, fill and apply walk the table of
 * time fields, while fill and apply share the one of switches. Times go through milliseconds() on
 * the way to the page and microseconds() on the way back, byte strings are shown as hexadecimal,
 * and the packet size is checked as it is read. The controls are found by name, so build must have
 * made them before fill or apply runs.
 */
#include "options/TransmitPage.h"

#include "controls/HexField.h"
#include "controls/NumberField.h"
#include "core/SettingsBinding.h"
#include "options/DesignLayout.h"
#include "options/EventHook.h"
#include "options/OptionValues.h"
#include "options/OptionsForm.h"
#include "options/WinConnOptions.h"
#include "stores/AppState.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLocale>

#include <cmath>

namespace {

using Id = SettingId;

// Each of these help texts is shared by a field and its label. The limits they name are plain
// text: the 10000 is repeated in microseconds() and the 1,048,576 in the warning of packetSize(),
// so a changed limit has to be changed there too.
const QString CharDelayHelp =
    QStringLiteral("Character Delay\n\nSpecifies the transmit delay between characters, in "
                   "milliseconds.\n\nMaximum value: 10000");
const QString PacketDelayHelp =
    QStringLiteral("Packet Delay\n\nSpecifies the transmit delay between packets, in "
                   "milliseconds.\n\nMaximum value: 10000");
const QString DelayCharsHelp = QStringLiteral(
    "Delay Characters\n\nIf enabled, the line delay is added after the characters specified here.");
const QString PacketSizeHelp = QStringLiteral(
    "Transmit Packet Size\n\nDetermines how many bytes maximum are passed to the serial transmit "
    "buffer at any time. Large amounts of data, such as when files are being sent, are divided "
    "into packets of the specified value before being passed to the transmit buffer.\n\nMinimum "
    "Value: 1 (1 Byte)\nMaximum Value: 1,048,576 (1 MB)");
const QString EchoTimeoutHelp = QStringLiteral(
    "Remote Echo Timeout\n\nSpecifies the amount of time (in milliseconds) to wait for a remote "
    "echo before transmitting the next character. Set this value to 0 to wait indefinitely.\n\n"
    "Maximum value: 10000");
const QString TerminationHelp =
    QStringLiteral("Termination String\n\nIf enabled, this String is automatically appended when "
                   "sending data from 'Send String' windows.");

// The time fields and the settings they show, in the order of filling.
struct TimeField
{
    // The object name the build methods give the field. It must match exactly, as the field is
    // looked up by it; a plain character pointer lets the table be constexpr.
    const char *control;
    // The setting holds microseconds while the field shows milliseconds.
    Id setting;
};
// A further time setting needs a row here and a number field of the same name; limits, filling and
// storing then follow from the loops over this table.
constexpr TimeField TimeFields[] = {{"txtTXCharDelay", Id::TXCharDelay},
                                    {"txtTXLineDelay", Id::TXLineDelay},
                                    {"txtTXPacketDelay", Id::TXPacketDelay},
                                    {"txtRemoteEchoTimeout", Id::RemoteEchoTimeout}};

// The same pairs serve fillSwitches and applySwitches, so a box listed here is both shown and
// stored. One that is left out would be neither.
constexpr OptionsPage::Switch Switches[] = {
    {"chkTXCharDelayEnabled", Id::TXCharDelayEnabled},
    {"chkTXLineDelayEnabled", Id::TXLineDelayEnabled},
    {"chkTXLineDelayMatchAll", Id::TXLineDelayMatchAllChars},
    {"chkTXPacketDelayEnabled", Id::TXPacketDelayEnabled},
    {"chkWaitForRemoteEcho", Id::WaitForRemoteEcho},
    {"chkTerminateSendString", Id::TerminateSendString},
    {"chkSendTextSoundEnable", Id::SendTextSoundEnable}};

} // namespace

// The helpers create the controls, so they come before the loops that look the fields up to set
// limits and keys.
void TransmitPage::build(OptionsForm &form)
{
    QWidget *canvas = form.canvas(5);
    QGroupBox *g = form.group(QStringLiteral("GroupTransmitOptions"),
                              QStringLiteral("Transmit Options"), {canvas, {5, 5, 326, 313}, 0});
    buildDelays(form, g);
    buildPacketsAndEcho(form, g);
    buildSendOptions(form, canvas);
    for (const TimeField &f : TimeFields) {
        NumberField *field = d.control<NumberField>(QString::fromLatin1(f.control));
        // Times may have fractions of a millisecond: 1.5 in the field stands for 1500 in the
        // setting.
        field->AllowDecimals = true;
        // The 1000 is the number of microseconds in a millisecond, the same factor that
        // milliseconds() divides by. The packet size below is shown as it is stored and needs no
        // factor.
        OptionValues::limit(field, f.setting, 1000);
    }
    OptionValues::limit(d.txtTXPacketSize(), Id::TXPacketSize);
    // The list type is spelled out because the fields are of different classes; the compiler could
    // not deduce a common element type from the braces alone.
    for (FilterField *field : std::initializer_list<FilterField *>{
             d.txtTXLineDelayChars(), d.txtTXLineDelay(), d.txtTXCharDelay(), d.txtTXPacketSize(),
             d.txtTXPacketDelay(), d.txtRemoteEchoTimeout(), d.txtTerminationString()})
        d.bindFieldKeys(field);
}

// Builds the line and character delay fields. The check box for the character delay is made in
// buildPacketsAndEcho, and the one for matching all delay characters in buildSendOptions, because
// it is a child of the canvas.
void TransmitPage::buildDelays(OptionsForm &form, QWidget *g)
{
    form.hex(QStringLiteral("txtTXLineDelayChars"), {g, {232, 124, 81, 22}, 0}, DelayCharsHelp);
    form.label(QStringLiteral("LabTXLineDelayChars"), QStringLiteral("Delay characters (hex):"),
               {g, {37, 124, 178, 20}, 1}, DelayCharsHelp);
    form.label(QStringLiteral("labTXLineDelay"), QStringLiteral("Delay (ms):"),
               {g, {37, 96, 139, 20}, 2},
               QStringLiteral("Line Delay\n\nSpecifies the transmit delay after certain "
                              "characters, in milliseconds."));
    form.number(QStringLiteral("txtTXLineDelay"), {g, {232, 96, 71, 22}, 3},
                QStringLiteral("Line Delay\n\nSpecifies the transmit line delay after certain "
                               "characters, in milliseconds.\n\nMaximum value: 10000"));
    form.check(QStringLiteral("chkTXLineDelayEnabled"), QStringLiteral("Use transmit line delay"),
               {g, {10, 75, 205, 20}, 4},
               QStringLiteral("Use transmit line delay\n\nIf checked guarantees a minimum delay "
                              "(specified in milliseconds in the text field below) after certain "
                              "characters such as new line characters. These characters can be "
                              "specified in the text field below."));
    form.number(QStringLiteral("txtTXCharDelay"), {g, {232, 48, 71, 22}, 5},
                CharDelayHelp + QLatin1Char('\n'));
    form.label(QStringLiteral("labTXCharDelay"), QStringLiteral("Delay (ms):"),
               {g, {37, 48, 139, 20}, 6}, CharDelayHelp);
}

void TransmitPage::buildPacketsAndEcho(OptionsForm &form, QWidget *g)
{
    form.number(QStringLiteral("txtTXPacketSize"), {g, {232, 230, 71, 22}, 8}, PacketSizeHelp);
    form.label(QStringLiteral("labTXPacketSize"), QStringLiteral("Transmit Packet Size:"),
               {g, {10, 230, 166, 20}, 9}, PacketSizeHelp);
    form.check(QStringLiteral("chkTXPacketDelayEnabled"), QStringLiteral("Use packet delay"),
               {g, {10, 181, 267, 20}, 10},
               QStringLiteral("Use packet delay\n\nIf checked guarantees a minimum delay "
                              "(specified in milliseconds in the text field below) after the "
                              "transmission of each packet. The packet size can be specified "
                              "under 'Transmit Packet Size' below."));
    form.number(QStringLiteral("txtTXPacketDelay"), {g, {232, 202, 71, 22}, 11},
                PacketDelayHelp + QLatin1Char('\n'));
    form.label(QStringLiteral("labTXPacketDelay"), QStringLiteral("Delay (ms):"),
               {g, {37, 202, 139, 20}, 12}, PacketDelayHelp);
    form.check(
        QStringLiteral("chkWaitForRemoteEcho"), QStringLiteral("Wait for remote echo"),
        {g, {10, 259, 205, 20}, 13},
        QStringLiteral("Wait for remote echo\n\nIf checked, Brenvale will transmit data one byte "
                       "at a time and wait for the connected device to return an echo of the "
                       "transmitted byte before transmitting the next one. Use the \"Remote echo "
                       "timeout\" setting to determine how long Brenvale should wait before a "
                       "timeout occurs and the next byte is sent. Use a value of 0 to wait "
                       "indefinitely.\nThis option is useful for devices that can only handle "
                       "one byte at a time and confirm reception by sending back an echo of the "
                       "received byte."));
    form.label(QStringLiteral("labRemoteEchoTimeout"), QStringLiteral("Remote echo timeout (ms):"),
               {g, {37, 282, 192, 20}, 14}, EchoTimeoutHelp);
    form.number(QStringLiteral("txtRemoteEchoTimeout"), {g, {232, 282, 71, 22}, 15},
                EchoTimeoutHelp);
    form.check(QStringLiteral("chkTXCharDelayEnabled"),
               QStringLiteral("Use transmit character delay"), {g, {10, 27, 267, 20}, 16},
               QStringLiteral("Use transmit character delay\n\nIf checked guarantees a minimum "
                              "delay between sent characters, specified in milliseconds in the "
                              "text field below."));
}

// Besides the two groups for strings and files, this makes the "Match all characters" box that
// belongs to the line delay. It needs the transmit group to exist already, as the box takes its
// position from it.
void TransmitPage::buildSendOptions(OptionsForm &form, QWidget *canvas)
{
    QGroupBox *string =
        form.group(QStringLiteral("GroupSendString"), QStringLiteral("Send String Options"),
                   {canvas, {5, 330, 326, 76}, 1});
    form.check(QStringLiteral("chkTerminateSendString"),
               QStringLiteral("Terminate 'Send String' Data"), {string, {10, 24, 267, 20}, 0},
               QStringLiteral("Terminate 'Send String' Data\n\nEnables automatic termination of "
                              "strings sent by 'Send String' windows with a configurable "
                              "termination string. When pressing 'Send' in any 'Send String' "
                              "window, the 'Termination String' is automatically appended to the "
                              "sent data."));
    form.label(QStringLiteral("LabTerminationString"), QStringLiteral("Termination String (Hex):"),
               {string, {37, 47, 185, 20}, 1}, TerminationHelp);
    form.hex(QStringLiteral("txtTerminationString"), {string, {232, 45, 81, 22}, 2},
             TerminationHelp);
    // Drawn inside the transmit group but a child of the canvas: it follows the group wherever
    // the layout puts it, instead of taking a row of the canvas's own.
    QCheckBox *matchAll = form.check(
        QStringLiteral("chkTXLineDelayMatchAll"), QStringLiteral("Match all characters"),
        {canvas, {42, 156, 214, 20}, 3},
        QStringLiteral("Match all delay characters\n\nIf checked, only occurances of all "
                       "specified delay characters will trigger a line delay. If "
                       "unchecked, the occurance of any of the specified delay characters "
                       "will trigger a line delay."));
    DesignLayout::leaveOut(matchAll);
    // No layout sizes this box, so it gets its size here: at least 214 by 20, and more if the
    // caption needs it in the current font.
    matchAll->resize(matchAll->sizeHint().expandedTo(QSize(214, 20)));
    QWidget *group = d.GroupTransmitOptions();
    // The group's position is final only once the layout has placed it, and it can change again
    // later, so the box is placed anew at each move or resize of the group.
    EventHook::install(group, [group, matchAll](QEvent *event) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            // The offset is the designed position of the box less that of the group: 42 - 5 = 37
            // across and 156 - 5 = 151 down. Moving either in the design means changing these
            // numbers. Both positions are relative to the canvas, the parent of both widgets.
            matchAll->move(group->pos() + QPoint(37, 151));
            // The box and the group are siblings, so the box has to be on top in the stacking
            // order, or the group could cover it and take its clicks.
            matchAll->raise();
        }
        return false;
    });
    QGroupBox *file =
        form.group(QStringLiteral("GroupSendText"), QStringLiteral("Send File Options"),
                   {canvas, {5, 418, 326, 58}, 4});
    form.check(QStringLiteral("chkSendTextSoundEnable"),
               QStringLiteral("Notify after sending file"), {file, {10, 26, 267, 20}, 0},
               QStringLiteral("Notify after sending file\n\nIf enabled, a short notification "
                              "sound will be played or a system notification (if enabled) will "
                              "be displayed upon completion of sending a file."));
}

// For example, 1500 gives "1.5", 250 gives "0.25" and 2000 gives "2".
QString TransmitPage::milliseconds(qint64 microseconds)
{
    // The 'f' format rules out an exponent, and the shortest precision writes only the digits
    // needed to identify the value, so whole milliseconds show no decimal point.
    return QString::number(double(microseconds) / 1000.0, 'f', QLocale::FloatingPointShortest);
}

qint64 TransmitPage::microseconds(const QString &text)
{
    // A larger entry is cut down without a warning: "25000" counts as 10000 and is stored as
    // 10000000 microseconds.
    const double ms = std::min(OptionValues::number(text), 10000.0);
    // Whatever is finer than a microsecond is dropped, not rounded: "2.5" gives 2500, and "0.0019"
    // gives 1.
    return qint64(std::trunc(ms * 1000.0));
}

// The maximum comes from the caller, but the second warning spells out its number, so the two must
// be kept in step.
qint64 TransmitPage::packetSize(const QString &text, double maximum)
{
    return OptionValues::correctedSize(
        text, maximum, QStringLiteral("The transmit packet size must be larger than zero."),
        QStringLiteral("The transmit packet size must not exceed the maximum of 1,048,576."));
}

// Reads the edited settings, not the terminal passed in. Each conversion here has its counterpart
// in apply, and the two must be changed together.
void TransmitPage::fill(TerminalOptionsHost &)
{
    SettingsAccess &s = d.editedAccess();
    fillSwitches(s, Switches);
    for (const TimeField &f : TimeFields)
        d.control<NumberField>(QString::fromLatin1(f.control))
            ->setText(milliseconds(s.integer(f.setting)));
    // The delay characters and the termination string are raw bytes that may not be printable, so
    // the fields show them as hexadecimal; apply turns the text back with AppState::plain.
    d.txtTXLineDelayChars()->setText(AppState::hexadecimal(s.bytes(Id::TXLineDelayChars)));
    d.txtTXPacketSize()->setText(QString::number(s.integer(Id::TXPacketSize)));
    d.txtTerminationString()->setText(AppState::hexadecimal(s.bytes(Id::TerminationString)));
}

// Writes only to the edited settings; the terminal passed in is not touched here.
void TransmitPage::apply(TerminalOptionsHost &)
{
    SettingsAccess &s = d.editedAccess();
    applySwitches(s, Switches);
    for (const TimeField &f : TimeFields)
        s.setSettingValue(
            f.setting,
            microseconds(d.control<NumberField>(QString::fromLatin1(f.control))->text()));
    s.setSettingValue(Id::TXLineDelayChars, AppState::plain(d.txtTXLineDelayChars()->text()));
    // The corrected size is what gets stored. Its warning can appear when the switches and times
    // above have already been written.
    s.setSettingValue(Id::TXPacketSize,
                      packetSize(d.txtTXPacketSize()->text(), d.txtTXPacketSize()->MaxVal));
    s.setSettingValue(Id::TerminationString, AppState::plain(d.txtTerminationString()->text()));
}
