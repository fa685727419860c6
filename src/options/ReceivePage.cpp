/*
 * Builds the controls for received data and moves their values between the widgets and the
 * dialog's edited settings. build makes all controls before it connects the handlers, because
 * these are attached to controls fetched from the dialog; fill then loads the widgets and apply
 * writes them back. Some values are fields of d.edited() and others go through d.editedAccess() by
 * setting id, and each setting takes the same way in both directions. apply does more than copy:
 * it also resizes the terminal's receive buffer when there is one.
 */
#include "options/ReceivePage.h"

#include "controls/HexField.h"
#include "controls/NumberField.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "options/EventHook.h"
#include "options/OptionValues.h"
#include "options/OptionsForm.h"
#include "options/WinConnOptions.h"
#include "receive/CircularStringBuffer.h"
#include "stores/AppState.h"
#include "terminal/TerminalOptionsHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

using Id = SettingId;

// These texts stand apart from the calls because most of them serve two controls, the label and
// the field beside it, which must show the same help.
const QString BufferHelp = QStringLiteral(
    "Receive Buffer Size\n\nThe receive buffer is limited to the number of characters specified "
    "by this value.\n\nMinimum Value: 1 (1 Byte)\nMaximum Value: 2,147,483,647 (2 GB) or the "
    "amount of memory available on the current system, whichever is less.");
const QString TypeHelp = QStringLiteral(
    "Timestamp Type\n\nDate and Time:\n- Current date and time. The format is per the preferences "
    "setting.\n\nTime only:\n- Current time only. The format is per the preferences setting.\n\n"
    "Time + Milliseconds\n- Time with millisecond resolution. Format: HH:MM:SS.sss");
const QString SeparatorHelp = QStringLiteral(
    "Timestamp Separator\n\nSpecifies the character(s) used to separate the timestamps form the "
    "data in the received data.\n\nNOTE: Press the TAB key to use TAB in your timestamp "
    "separator.");
const QString TerminationHelp = QStringLiteral(
    "Termination String\n\nThis specifies the string with which Brenvale expects the received "
    "data to be terminated if waiting for termination string is enabled.");
const QString DirectHelp = QStringLiteral(
    "Direct RX update of text display\n\nIf checked, the plain text display will be directly "
    "appended with received data rather than refreshing the entire display with the receive "
    "buffer contents when new data arrives. This can speed up performance significantly when "
    "dealing with large amounts of data and high data rates but can interfere with Brenvale's "
    "ability to handle special characters or filter escape sequences.\n\nIt is recommended to "
    "enable this feature when 'Handle ANSI formatting sequences' is enabled under 'Special "
    "Character Handling' as formatting is CPU intensive.\n\nNOTE: This applies to the plain text "
    "display only. This option has no effect on the hex or chart displays.");

} // namespace

// Tab positions are shared with buildTimeStamps: 0, 1, 3 and 4 are given here and the rest of 0 to
// 17 there. A new control needs a free number in both methods together, or the focus order is no
// longer clear.
void ReceivePage::build(OptionsForm &form)
{
    QWidget *canvas = form.canvas(3);
    QGroupBox *g = form.group(QStringLiteral("GroupReceiveOptions"),
                              QStringLiteral("Receive Options"), {canvas, {5, 5, 326, 378}});
    form.check(QStringLiteral("chkLoopbackRXData"), QStringLiteral("Loop back received data"),
               {g, {10, 24, 307, 20}, 0},
               QStringLiteral("Loop back received data\n\nIf checked, all received data will be "
                              "echoed back to the sender."));
    form.check(
        QStringLiteral("chkIgnoreFramingErrors"),
        QStringLiteral("Ignore receive signal framing errors"), {g, {10, 47, 307, 20}, 1},
        QStringLiteral("Ignore receive signal reaming errors\n\nIf un-checked, Brenvale will "
                       "notify the users of framing errors (e.g. an attached device toggles "
                       "a line state unexpectedly) and close  the serial port. If checked, "
                       "such errors will be ignored and the serial port will remain open."));
    form.label(QStringLiteral("labRXBuffer"), QStringLiteral("Receive Buffer Size:"),
               {g, {10, 95, 173, 20}, 3}, BufferHelp);
    NumberField *buffer =
        form.number(QStringLiteral("txtRXBuffer"), {g, {195, 94, 93, 22}, 4}, BufferHelp);
    // Ties the field to the RXBufferSize setting. apply later reads the upper bound back from the
    // field's MaxVal instead of naming a number of its own.
    OptionValues::limit(buffer, Id::RXBufferSize);
    buildTimeStamps(form, g);
    // Must come last: connectHandlers fetches controls that buildTimeStamps has just registered.
    connectHandlers();
}

// The controls are not made in the order they appear; the rectangle decides the place and the last
// number the focus order. For example, the type label is made first but has position 7, after the
// timestamp switch at 6.
void ReceivePage::buildTimeStamps(OptionsForm &form, QWidget *g)
{
    form.label(QStringLiteral("labTimeStampFormat1"), QStringLiteral("Type:"),
               {g, {28, 163, 54, 20}, 7}, TypeHelp);
    // The row number itself is stored as the format: 0 for date and time, 1 for time only, 2 for
    // milliseconds. Moving or inserting a row would change the meaning of settings already saved.
    form.popup(QStringLiteral("popRXDataTimeStampFormat"),
               {"Date and Time", "Time only", "Time + Milliseconds"}, 0, {g, {87, 168, 220, 20}, 8},
               TypeHelp);
    form.check(QStringLiteral("chkRXDataTimeStamp"),
               QStringLiteral("Add timestamps to received data"), {g, {10, 143, 297, 20}, 6},
               QStringLiteral("Add timestamps to received data\n\nIf checked, received data "
                              "displayed in the terminal window will be prepended with a "
                              "timestamp. This occurs each time new data is available. Timestamps "
                              "will only be added to displayed data."));
    form.check(QStringLiteral("chkRXDataTimeStampWaitForEOL"),
               QStringLiteral("Wait for line ending"), {g, {28, 221, 259, 20}, 9},
               QStringLiteral("Wait for line ending\n\nIf checked, and if timestamps are enabled, "
                              "Brenvale will wait for a line ending (CR, LF, CR+LF) before before "
                              "adding a new timestamp to the recived data."));
    // Although it is made here, this box belongs with the framing error box of build: its top of
    // 70 and tab position 2 put it directly below that one.
    form.check(QStringLiteral("chkIgnoreBreakCondition"), QStringLiteral("Ignore break conditions"),
               {g, {10, 70, 307, 20}, 2},
               QStringLiteral("Ignore break conditions\n\nIf un-checked, Brenvale will notify the "
                              "users of serial break conditions and close  the serial port. If "
                              "checked, break conditions will be ignored and the serial port will "
                              "remain open."));
    form.check(QStringLiteral("chkDirectRXtoTextDisplay"),
               QStringLiteral("Direct RX update of text display"), {g, {10, 120, 297, 20}, 5},
               DirectHelp);
    form.check(
        QStringLiteral("chkPlayRXsound"), QStringLiteral("Play sound on new data detection"),
        {g, {10, 349, 307, 20}, 12},
        QStringLiteral("Play sound on new data detection\n\nIf enabled, Brenvale will play a "
                       "short sound to indicate the detection of new incoming data."));
    form.text(QStringLiteral("txtRXDataTimeStampSeparator"), {g, {195, 197, 93, 22}, 11},
              SeparatorHelp);
    form.label(QStringLiteral("labRXDataTimeStampSeparator"),
               QStringLiteral("Timestamp Separator:"), {g, {28, 196, 155, 20}, 10}, SeparatorHelp);
    // The left edge shows what depends on what: 10 for the timestamp switch, 28 for the options
    // that refine it and 46 for those that belong to waiting for a termination string.
    form.check(QStringLiteral("chkRXDataTimeStampRetainTerminationString"),
               QStringLiteral("Retain termination string"), {g, {46, 294, 241, 20}, 13},
               QStringLiteral("Retain termination string\n\nIf checked, thermination string will "
                              "be included in the displayed data. If unchecked, the termination "
                              "string will be omitted and not displayed."));
    form.label(QStringLiteral("LabRXDataTimeStampTerminationString"),
               QStringLiteral("Termination String (Hex):"), {g, {46, 269, 177, 20}, 14},
               TerminationHelp);
    form.check(
        QStringLiteral("chkRXDataTimeStampWaitForTerminationString"),
        QStringLiteral("Wait for termination string"), {g, {28, 244, 259, 20}, 15},
        QStringLiteral("Wait for termination string\n\nIf checked, Brenvale will wait for the "
                       "specified termination string before the received data is displayed "
                       "and prefixed with a timestamp. This is useful for devices that "
                       "terminate their data with specific characters, other than standard "
                       "EOL."));
    form.hex(QStringLiteral("txtRXDataTimeStampTerminationString"), {g, {215, 267, 91, 22}, 16},
             TerminationHelp);
    form.check(
        QStringLiteral("chkForwardTimestamps"),
        QStringLiteral("Include timestamps in forwarded data"), {g, {28, 317, 278, 20}, 17},
        QStringLiteral("Include Timestamps in forwarded data\n\nIf checked and forwarding of "
                       "received data to other terminals is enabled, Brenvale will include "
                       "the added timestamps in the data that is forwarded to other "
                       "terminals."));
}

// The dialog is the context object of each connection, so the connections end with it and not with
// the page. The lambdas hold a plain pointer to the page, which therefore has to live as long as
// these controls can send signals.
void ReceivePage::connectHandlers()
{
    d.bindFieldKeys(d.txtRXBuffer());
    d.bindFieldKeys(d.txtRXDataTimeStampTerminationString());
    // toggled also fires when code changes the box, so the rule that the two ways of waiting
    // exclude each other holds during fill as well as after a click.
    QObject::connect(d.chkRXDataTimeStampWaitForEOL(), &QCheckBox::toggled, &d,
                     [this] { chkRXDataTimeStampWaitForEOL_Action(); });
    QObject::connect(d.chkRXDataTimeStampWaitForTerminationString(), &QCheckBox::toggled, &d,
                     [this] { chkRXDataTimeStampWaitForTerminationString_Action(); });
    // The TAB key types a TAB into the separator instead of moving the focus.
    QLineEdit *separator = d.txtRXDataTimeStampSeparator();
    // The type is tested before the cast, since only a key event may be read as QKeyEvent.
    // Shift+Tab arrives as Qt::Key_Backtab and does not match, so the keyboard can still leave the
    // field backwards.
    EventHook::install(separator, [separator](QEvent *event) {
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent *>(event)->key() != Qt::Key_Tab)
            return false;
        // insert works at the cursor and replaces selected text, just as typing a character would.
        separator->insert(QStringLiteral("\t"));
        return true;
    });
}

// Only ticking has an effect; unticking leaves the other box alone, so both may be off. Clearing
// the other box runs its handler in turn, which finds that box unticked and does nothing, so the
// two handlers cannot call each other endlessly.
void ReceivePage::chkRXDataTimeStampWaitForEOL_Action()
{
    if (d.chkRXDataTimeStampWaitForEOL()->isChecked())
        d.chkRXDataTimeStampWaitForTerminationString()->setChecked(false);
}

// The mirror image of chkRXDataTimeStampWaitForEOL_Action; a change to the rule has to be made in
// both.
void ReceivePage::chkRXDataTimeStampWaitForTerminationString_Action()
{
    if (d.chkRXDataTimeStampWaitForTerminationString()->isChecked())
        d.chkRXDataTimeStampWaitForEOL()->setChecked(false);
}

// The host is not needed, since the values come from the dialog's edited settings. build must have
// run, because the controls and their handlers are used here.
void ReceivePage::fill(TerminalOptionsHost &)
{
    SettingsAccess &s = d.editedAccess();
    d.chkLoopbackRXData()->setChecked(d.edited().receive.LoopbackRXData);
    d.chkIgnoreFramingErrors()->setChecked(d.edited().connection.IgnoreFramingErrors);
    d.chkIgnoreBreakCondition()->setChecked(d.edited().connection.IgnoreBreakCondition);
    d.txtRXBuffer()->setText(QString::number(d.edited().receive.RXBufferSize));
    d.chkDirectRXtoTextDisplay()->setChecked(d.edited().receive.DirectRXtoTextDisplay);
    d.chkRXDataTimeStamp()->setChecked(d.edited().stamps.RXDataTimeStamp);
    d.popRXDataTimeStampFormat()->setCurrentIndex(d.edited().stamps.RXDataTimeStampFormat);
    d.chkRXDataTimeStampWaitForEOL()->setChecked(s.flag(Id::RXDataTimeStampWaitForEOL));
    // The order matters if both ways of waiting are stored as on: the line ending box is ticked
    // first, then ticking this one clears it through the handler, so the termination string wins.
    d.chkRXDataTimeStampWaitForTerminationString()->setChecked(
        s.flag(Id::RXDataTimeStampWaitForTerminationString));
    // The bytes are shown as hexadecimal text, so that control characters can be read and edited;
    // apply turns the text back with AppState::plain.
    d.txtRXDataTimeStampTerminationString()->setText(
        AppState::hexadecimal(s.bytes(Id::RXDataTimeStampTerminationString)));
    d.chkRXDataTimeStampRetainTerminationString()->setChecked(
        s.flag(Id::RXDataTimeStampRetainTerminationString));
    d.chkForwardTimestamps()->setChecked(d.edited().forwarding.ForwardTimestamps);
    // Latin-1 maps one byte to one character in both directions, so a separator holding a TAB
    // (byte 9) comes back unchanged from apply.
    d.txtRXDataTimeStampSeparator()->setText(
        QString::fromLatin1(d.edited().stamps.RXDataTimeStampSeparator));
    d.chkPlayRXsound()->setChecked(d.edited().receive.PlayRXsound);
}

// The result is a qint64 so that a number above the range of int, such as 3,000,000,000, can be
// compared with the maximum before apply narrows it. The second message names 2,147,483,647 as
// fixed text, while the limit used is the one passed in; a different maximum needs a different
// message.
qint64 ReceivePage::bufferSize(const QString &text, double maximum)
{
    return OptionValues::correctedSize(
        text, maximum, QStringLiteral("The size of the receive buffer must be larger than zero."),
        QStringLiteral(
            "The size of the receive buffer must not exceed the maximum of 2,147,483,647."));
}

// Writes into the edited settings, with one exception: the receive buffer of the terminal is
// resized at once.
void ReceivePage::apply(TerminalOptionsHost &w)
{
    SettingsAccess &s = d.editedAccess();
    d.edited().receive.LoopbackRXData = d.chkLoopbackRXData()->isChecked();
    d.edited().connection.IgnoreFramingErrors = d.chkIgnoreFramingErrors()->isChecked();
    d.edited().connection.IgnoreBreakCondition = d.chkIgnoreBreakCondition()->isChecked();
    const qint64 size = bufferSize(d.txtRXBuffer()->text(), d.txtRXBuffer()->MaxVal);
    if (w.terminalCore().RXBuffer()) {
        w.terminalCore().RXBuffer()->SetSize(size);
        // The size is read back from the buffer, so the setting records what the buffer really has
        // and not merely what was asked for. Without a buffer the corrected number is stored as it
        // is.
        d.edited().receive.RXBufferSize = int(w.terminalCore().RXBuffer()->Size());
    } else {
        d.edited().receive.RXBufferSize = int(size);
    }
    d.edited().receive.DirectRXtoTextDisplay = d.chkDirectRXtoTextDisplay()->isChecked();
    d.edited().stamps.RXDataTimeStamp = d.chkRXDataTimeStamp()->isChecked();
    // A pop-up with nothing chosen reports -1, which is no format; the earlier value is then kept.
    if (d.popRXDataTimeStampFormat()->currentIndex() >= 0)
        d.edited().stamps.RXDataTimeStampFormat = d.popRXDataTimeStampFormat()->currentIndex();
    s.setSettingValue(Id::RXDataTimeStampWaitForEOL, d.chkRXDataTimeStampWaitForEOL()->isChecked());
    d.edited().stamps.RXDataTimeStampSeparator = d.txtRXDataTimeStampSeparator()->text().toLatin1();
    s.setSettingValue(Id::RXDataTimeStampWaitForTerminationString,
                      d.chkRXDataTimeStampWaitForTerminationString()->isChecked());
    // Takes the hexadecimal text of the field back to the bytes that fill started from.
    s.setSettingValue(Id::RXDataTimeStampTerminationString,
                      AppState::plain(d.txtRXDataTimeStampTerminationString()->text()));
    s.setSettingValue(Id::RXDataTimeStampRetainTerminationString,
                      d.chkRXDataTimeStampRetainTerminationString()->isChecked());
    d.edited().forwarding.ForwardTimestamps = d.chkForwardTimestamps()->isChecked();
    d.edited().receive.PlayRXsound = d.chkPlayRXsound()->isChecked();
}
