/*
 * Builds the options page for received characters and moves its settings between the controls and
 * the edited copy. Building creates the controls first and connects them last, since the handlers
 * look controls up by name. Most check boxes are driven by one table that pairs a control name
 * with a setting, and filling, applying and connecting all walk it. The two number fields, their
 * check boxes and the encoding list are handled one by one. Any change to a connected control
 * marks the display as needing a refresh. The encoding list is created empty and needs its rows
 * before a selection can be filled in.
 */
#include "options/DataHandlingPage.h"

#include "controls/NumberField.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "options/OptionLists.h"
#include "options/OptionValues.h"
#include "options/OptionsForm.h"
#include "options/WinConnOptions.h"
#include "stores/AppState.h"
#include "stores/EncodingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

namespace {

using Id = SettingId;

// The switches that fill and apply as a block, in their order.
const OptionsPage::Switch Switches[] = {
    {"chkFilterASCIIescapes", Id::FilterASCIIescapeSequences},
    {"chkEscHome", Id::HandleEscHome},
    {"chkEscClear", Id::HandleEscClear},
    {"chkEscEnd", Id::HandleEscEnd},
    {"chkHandleANSIFormatting", Id::HandleANSIFormatting},
    {"chkConvertESCD", Id::ConvertESCD},
    {"chkConvertNonPrint", Id::ConvertNonPrint},
    {"chkRemoveHighBit", Id::RemoveHighBit},
    {"chkEnableBackspace", Id::EnableBackspace},
    {"chkBell", Id::EnableBell},
    {"chkFF", Id::EnableFormFeed},
    {"chkEOT", Id::EnableEOT},
    {"chkETX", Id::EnableETX},
    {"chkLF", Id::IgnoreLineFeed},
    {"chkCR", Id::CombineCR},
    {"chkUseRealCR", Id::UseRealCR},
};

// The %1 is where the text says how to find the width field. The check box fills in "below" and
// the label "to the right", because the field lies differently from each; used without arg(), the
// text would show the bare %1.
const QString TabTextHelp = QStringLiteral(
    "Format TAB separated text\n\nIf enabled, text will be aligned on a specified column width in "
    "plain text view by replacing received TAB characters with spaces. The column width can be "
    "specified in the field %1.");
// This text and the next few carry no heading, because a row's label joins two of them under
// separate headings while each check box shows just one. An edit here changes both places.
const QString ClearHelp = QStringLiteral(
    "If checked, the reception of a ESC[2J sequence will clear previously received characters "
    "from the receive buffer and thus clear the screen.\nThe \"Filter ANSI Escape Sequences\" "
    "will not remove any ESC[2J sequences if this setting is enabled.");
// Shown by the FF box and, ahead of the ESC[2J text, by the label of the same row.
const QString FormFeedHelp = QStringLiteral(
    "If checked, the reception of a FF character (ASCII code 12) will clear previously received "
    "characters from the receive buffer and thus clear the screen.");
// Shown by the EOT box and by the "Update Display on:" label.
const QString EotHelp = QStringLiteral(
    "Enabling this feature will prevent the display from updating until a EOT (ASCII code 4) "
    "character is received, at which time the display is updated with the contents from the "
    "receive buffer. \nIf Local Echo is enabled while this feature is enabled as well, locally "
    "echoed characters will cause the display to refresh immediately.");
// The second half of the "Update Display on:" label's help. Much of the wording repeats the EOT
// text, so a change to one usually belongs in the other too.
const QString EscEndHelp = QStringLiteral(
    "Enabling this feature will prevent the display from updating until an ESC[;F sequence is "
    "received, at which time the display is updated with the contents from the receive buffer. "
    "\nIf Local Echo is enabled while this feature is enabled as well, locally echoed characters "
    "will cause the display to refresh immediately.\nThe \"Filter ANSI Escape Sequences\" will "
    "not remove any ESC[;F sequences if this setting is enabled.");
// Shown by the ETX box and, together with the ESC[;H text, by the "Home Display on:" label.
const QString EtxHelp =
    QStringLiteral("Enabling this feature will home the display (scrolling it to the very top) "
                   "when an ETX (ASCII code 3) character is received.");
const QString EscHomeHelp = QStringLiteral(
    "Enabling this feature will home the display (scrolling it to the very top) when an ESC[;H "
    "sequence is received.\nThe \"Filter ANSI Escape Sequences\" will not remove any ESC[;H "
    "sequences if this setting is enabled.");
// Used whole by a single check box, so unlike the texts above it brings its own heading.
const QString AnsiHelp = QStringLiteral(
    "Handle ANSI formatting sequences\n\nIf checked, ANSI text formatting for plain text view is "
    "enabled. A limited subset of ANSI sequences, such as text coloring, bold, italic, and "
    "underline formatting are supported\nThe \"Filter ANSI Escape Sequences\" will not remove "
    "any ANSI formatting sequences if this setting is enabled.\n\nNOTE: This feature is very CPU "
    "intensive. It is highly recommended to enable the 'Direct RX update of text display' option "
    "under 'Receive Options' when enabling this feature. It is also recommended to keep the "
    "receive buffer size small (10,000 bytes or less) when this feature is enabled.");
// Also complete with its heading. The # stands for the count in the sequence: by this description
// ESC[3D becomes three backspace characters.
const QString EscDHelp = QStringLiteral(
    "Convert ESC[#D to Backspaces\n\nIf checked, received ESC[#D escape sequences will be "
    "converted the corresponding number (#) of Backspace (BS, ASCII code 0x08) characters. It is "
    "recommended to also enable \"Handle BS and DEL Characters\" if this option is enabled.\nThe "
    "\"Filter ANSI Escape Sequences\" will not remove any ESC[#D sequences if this setting is "
    "enabled.");
// The label and the list beside it share this text, so pointing at either explains the setting.
const QString EncodingHelp = QStringLiteral(
    "Text Encoding\n\nSets the text encoding used to render the text in the plain text display.");

} // namespace

// Creates every control of the page. The order of the three row builders hardly matters to the
// layout, since each control gets explicit coordinates, but connectHandlers() must stay last
// because it fetches the finished controls.
void DataHandlingPage::build(OptionsForm &form)
{
    QWidget *canvas = form.canvas(2);
    // The group box is the parent of every control below, so their coordinates count from its
    // corner and not from the canvas.
    QGroupBox *g =
        form.group(QStringLiteral("GroupSpecialHandling"),
                   QStringLiteral("Special Character Handling"), {canvas, {5, 5, 326, 470}});
    // The object name is also the key in the Switches table. Renaming a check box here means
    // renaming it there, or connecting, filling and applying will look for a control that does not
    // exist.
    form.check(QStringLiteral("chkEnableBackspace"), QStringLiteral("Handle BS and DEL Characters"),
               {g, {15, 268, 307, 20}, 0},
               QStringLiteral("Handle BS and DEL Characters\n\nIf checked, Backspace (BS, ASCII "
                              "code 0x08) and Delete (DEL, ASCII 0x7f) characters will be visually "
                              "handled in ASCII View mode. When either character is received (or "
                              "typed with local echo enabled) the previous character in the ASCII "
                              "viewer is deleted."));
    form.check(QStringLiteral("chkConvertNonPrint"),
               QStringLiteral("Convert Non-printable Characters"), {g, {15, 291, 307, 20}, 1},
               QStringLiteral("Convert Non-printable Characters\n\nIf checked, non-printable "
                              "characters (ASCII codes 0 to 31) will be displayed as a period "
                              "character in ASCII View mode."));
    buildCharacterRows(form, g);
    buildTabRows(form, g);
    buildDisplayRows(form, g);
    connectHandlers();
}

// Creates the single-line character options and the encoding list. Calls don't follow the order on
// screen: the bell box at height 337 comes before the escape filter at 130.
void DataHandlingPage::buildCharacterRows(OptionsForm &form, QWidget *g)
{
    form.check(QStringLiteral("chkBell"), QStringLiteral("Handle Bell Character"),
               {g, {15, 337, 307, 20}, 2},
               QStringLiteral("Handle Bell Character\n\nIf checked, received bell characters "
                              "(ASCII code 7) will play a beep."));
    // Belongs to the "Update Display on:" row, whose label and ESC[;F box are made in
    // buildDisplayRows(). All three use height 175, so moving the row means changing both methods.
    form.check(QStringLiteral("chkEOT"), QStringLiteral("EOT"), {g, {158, 175, 70, 20}, 3},
               QStringLiteral("Update Display on EOT (End of Transmission)\n\n") + EotHelp);
    form.check(QStringLiteral("chkFilterASCIIescapes"),
               QStringLiteral("Filter ANSI Escape Sequences"), {g, {15, 130, 307, 20}, 4},
               QStringLiteral("Filter ANSI Escape Sequences\n\nIf checked, ANSI Escape Sequences "
                              "will be removed from the received data in ASCII view mode."));
    // Checked means that the character is ignored, as the setting IgnoreLineFeed says. The FF, EOT
    // and ETX boxes work the other way round: checked, they make the character act.
    form.check(QStringLiteral("chkLF"), QStringLiteral("Ignore Line Feed Character"),
               {g, {15, 360, 307, 20}, 5},
               QStringLiteral("Ignore Line Feed Character\n\nEnabling this feature will ignore "
                              "received LF characters (ASCII code 10) and will prevent Brenvale "
                              "from interpreting rogue LF characters as new line characters.\n\n"
                              "Note: This option should not be enabled if \"Handle CR as real "
                              "Carriage Return\" is enabled."));
    form.check(QStringLiteral("chkRemoveHighBit"),
               QStringLiteral("Remove High Bit from 8-bit Characters"), {g, {15, 314, 303, 20}, 10},
               QStringLiteral("Remove High Bit from 8-bit Characters\n\nIf checked, all received "
                              "characters will be displayed in ASCII View mode using only the "
                              "lower 7 bits."));
    form.label(QStringLiteral("labTextEncoding"), QStringLiteral("Text Encoding:"),
               {g, {15, 436, 113, 20}, 11}, EncodingHelp);
    // Starts without rows; GetEncodings() puts them in. Until then no row can be selected, and
    // apply() leaves the stored encoding as it is.
    form.popup(QStringLiteral("popTextEncoding"), {}, 0, {g, {132, 437, 180, 20}, 11},
               EncodingHelp);
    form.check(QStringLiteral("chkCR"), QStringLiteral("Combine contiguous Carriage Returns"),
               {g, {15, 383, 303, 20}, 12},
               QStringLiteral("Combine contiguous Carriage Returns\n\nEnabling this feature will "
                              "combine contiguous received CR characters (ASCII code 13) into a "
                              "single CR and prevent Brenvale from displaying multiple new line "
                              "characters."));
    // The advice about line feeds is given in the help text only. The handlers just mark the
    // display for a refresh, so this box and chkLF are set and stored independently of each other.
    form.check(QStringLiteral("chkUseRealCR"), QStringLiteral("Handle CR as real Carriage Return"),
               {g, {15, 406, 307, 20}, 13},
               QStringLiteral("Handle CR as real Carriage Return\n\nInstead of interpreting CR as "
                              "a new line character, Brenvale will instead move the insertion "
                              "point to be beginning of the current line and overwrite the "
                              "existing line with newly received characters.\n\nNote: \"Ignore "
                              "Line Feed Characters\" should be disabled if this option is "
                              "enabled"));
}

// Creates two pairs of a check box and the number it uses. Neither pair is in the Switches table,
// so a change here has to be carried into connectHandlers(), fill() and apply() by hand. The
// number fields stay editable whether or not their box is checked, as no handler here links them.
void DataHandlingPage::buildTabRows(OptionsForm &form, QWidget *g)
{
    form.check(QStringLiteral("chkFormatTABtext"), QStringLiteral("Format TAB separated text"),
               {g, {15, 28, 277, 20}, 6}, TabTextHelp.arg(QStringLiteral("below")));
    form.check(QStringLiteral("chkReplaceSpacesWithTAB"),
               QStringLiteral("Replace consecutive spaces with TAB"), {g, {15, 79, 295, 20}, 7},
               QStringLiteral("Replace Consecutive Spaces with TAB\n\nIf checked, consecutive "
                              "space characters will be replaced by single TAB characters. The "
                              "minimum number of consecutive spaces required for replacement can "
                              "be specified below."));
    // No range is given to the field here; apply() brings whatever was typed into the range of its
    // setting.
    form.number(QStringLiteral("txtFormatTABtextColumnWidth"), {g, {217, 49, 40, 22}, 8},
                QStringLiteral("Column Width\n\nSpecifies the column width on which to align TAB "
                               "separated text."));
    form.label(QStringLiteral("LabColumnWidth"), QStringLiteral("Column width:"),
               {g, {42, 49, 166, 20}, 8}, TabTextHelp.arg(QStringLiteral("to the right")));
    form.number(QStringLiteral("txtReplaceSpacesWithTABthreshold"), {g, {217, 100, 40, 22}, 9});
    form.label(QStringLiteral("LabMinSpaces"), QStringLiteral("Min. number of spaces:"),
               {g, {42, 100, 166, 20}, 9});
}

// Creates the rows that pair a label with the characters or sequences triggering one display
// action: clearing at height 153, updating at 175 and homing at 197. Each label's help joins the
// texts of both triggers in its row, and each box shows only its own.
void DataHandlingPage::buildDisplayRows(OptionsForm &form, QWidget *g)
{
    form.label(QStringLiteral("labClearDisplay"), QStringLiteral("Clear Display on:"),
               {g, {15, 153, 131, 20}, 14},
               QStringLiteral("Clear Display on FF (Form Feed)\n\n") + FormFeedHelp +
                   QStringLiteral("\n\nClear Display on ESC[2J (ESC CLEAR)\n\n") + ClearHelp);
    form.check(QStringLiteral("chkFF"), QStringLiteral("FF"), {g, {158, 153, 70, 20}, 14},
               QStringLiteral("Clear Display on Form Feed\n\n") + FormFeedHelp);
    // The box stands for the ESC[2J sequence, while the FF box before it stands for a single
    // character. They are separate settings, so either can clear the display without the other.
    form.check(QStringLiteral("chkEscClear"), QStringLiteral("ESC[2J"), {g, {223, 153, 90, 20}, 15},
               QStringLiteral("Clear Display on ESC CLEAR\n\n") + ClearHelp);
    form.label(QStringLiteral("labClearDisplay1"), QStringLiteral("Update Display on:"),
               {g, {15, 175, 131, 20}, 15},
               QStringLiteral("Update Display on EOT (End Of Transmission)\n\n") + EotHelp +
                   QStringLiteral("\n\n Update Display on ESC[;F (ESC END)\n\n") + EscEndHelp);
    form.check(QStringLiteral("chkEscEnd"), QStringLiteral("ESC[;F"), {g, {223, 175, 90, 20}, 16},
               QStringLiteral("Update Display on ESC[;F (ESC END)\n\n") + EscEndHelp);
    // Like the ANSI formatting box at the end, a sequence option on a line of its own, so it needs
    // no row label.
    form.check(QStringLiteral("chkConvertESCD"), QStringLiteral("Convert ESC[#D to Backspaces"),
               {g, {15, 245, 307, 20}, 17}, EscDHelp);
    form.check(QStringLiteral("chkETX"), QStringLiteral("ETX"), {g, {158, 197, 70, 20}, 18},
               QStringLiteral("Home Display on ETX (End Of Text)\n\n") + EtxHelp);
    form.label(QStringLiteral("labHomeDisplay"), QStringLiteral("Home Display on:"),
               {g, {15, 197, 131, 20}, 18},
               QStringLiteral("Home Display on ETX (End Of Text)\n\n") + EtxHelp +
                   QStringLiteral("\n\nHome Display on ESC[;H (ESC HOME)\n\n") + EscHomeHelp);
    form.check(QStringLiteral("chkEscHome"), QStringLiteral("ESC[;H"), {g, {223, 197, 90, 20}, 19},
               QStringLiteral("Home Display on ESC[;H (ESC HOME)\n\n") + EscHomeHelp);
    form.check(QStringLiteral("chkHandleANSIFormatting"),
               QStringLiteral("Handle ANSI formatting sequences *"), {g, {15, 222, 307, 20}, 20},
               AnsiHelp);
}

void DataHandlingPage::connectHandlers()
{
    // Only sets a flag, so it may run many times for one edit without further cost. It captures
    // this page, which must therefore stay alive as long as the controls can send signals.
    const auto refresh = [this] { d.DisplayRefreshRequired = true; };
    // Going through the table connects a new switch without further code, provided its check box
    // is built under the same name. toggled() also fires when a box is changed by code, so filling
    // the page can set the flag too, unless signals are blocked.
    for (const Switch &s : Switches)
        QObject::connect(d.control<QCheckBox>(QString::fromLatin1(s.control)), &QCheckBox::toggled,
                         &d, refresh);
    // These controls are not in the table and need connections of their own.
    QObject::connect(d.chkFormatTABtext(), &QCheckBox::toggled, &d, refresh);
    QObject::connect(d.chkReplaceSpacesWithTAB(), &QCheckBox::toggled, &d, refresh);
    QObject::connect(d.popTextEncoding(), &QComboBox::currentIndexChanged, &d, refresh);
    // The number fields go through bindFieldKeys() instead of a direct connection, with the same
    // refresh action.
    for (NumberField *field :
         {d.txtFormatTABtextColumnWidth(), d.txtReplaceSpacesWithTABthreshold()})
        d.bindFieldKeys(field, refresh);
}

// Supplies the rows of the encoding list and has to run before fill(), which selects one of them.
void DataHandlingPage::GetEncodings()
{
    AppState *app = AppState::instance();
    // The application's shared store is preferred. Without an application state or a store in it,
    // a temporary one provides the names, so the list is filled in either case.
    const QStringList names =
        app && app->mEncodingsStore ? app->mEncodingsStore->Names() : EncodingsStore().Names();
    OptionsForm::setRows(d.popTextEncoding(), OptionLists::encodingRows(names));
}

// Copies the edited settings into the controls. The host is not used, because the page works on
// the edited copy alone.
void DataHandlingPage::fill(TerminalOptionsHost &)
{
    d.chkFormatTABtext()->setChecked(d.edited().rules.FormatTABtext);
    d.txtFormatTABtextColumnWidth()->setText(
        QString::number(d.edited().rules.FormatTABtextColumnWidth));
    d.chkReplaceSpacesWithTAB()->setChecked(d.edited().rules.ReplaceSpacesWithTAB);
    d.txtReplaceSpacesWithTABthreshold()->setText(
        QString::number(d.edited().rules.ReplaceSpacesWithTABthreshold));
    // Covers every check box in the table; the two set by hand above are the ones that come with a
    // number.
    fillSwitches(d.editedAccess(), Switches);
    AppState *app = AppState::instance();
    // The setting holds a name, so it is turned into a store index and then into a list row. The
    // choice of store must match the one in GetEncodings(), or the index could point at a
    // different encoding's row.
    const int index =
        app && app->mEncodingsStore
            ? app->mEncodingsStore->GetIndexFromName(d.edited().receive.PlainTextEncoding)
            : EncodingsStore().GetIndexFromName(d.edited().receive.PlainTextEncoding);
    d.popTextEncoding()->setCurrentIndex(OptionLists::encodingRow(index));
}

// The reverse of fill(): writes the controls into the edited copy, again without using the host.
void DataHandlingPage::apply(TerminalOptionsHost &)
{
    d.edited().rules.FormatTABtext = d.chkFormatTABtext()->isChecked();
    // The typed text is limited to the range of the setting named by the id, so each field must be
    // paired with its own id. The stored number can thus differ from the text still showing in the
    // field.
    d.edited().rules.FormatTABtextColumnWidth = int(OptionValues::clamped(
        d.txtFormatTABtextColumnWidth()->text(), Id::FormatTABtextColumnWidth));
    d.edited().rules.ReplaceSpacesWithTAB = d.chkReplaceSpacesWithTAB()->isChecked();
    d.edited().rules.ReplaceSpacesWithTABthreshold = int(OptionValues::clamped(
        d.txtReplaceSpacesWithTABthreshold()->text(), Id::ReplaceSpacesWithTABthreshold));
    applySwitches(d.editedAccess(), Switches);
    // With no row selected the current text would be empty and overwrite the stored name, so the
    // old encoding is kept. Saving the name rather than the row keeps the choice valid if the
    // order of the list changes.
    if (d.popTextEncoding()->currentIndex() >= 0)
        d.edited().receive.PlainTextEncoding = d.popTextEncoding()->currentText();
}
