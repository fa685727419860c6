/*
 * Builds the terminal and keyword options, loads them from the dialog's edited settings and writes
 * them back. Each keyword row carries a shared pointer to its own copy of a rule, so the list is
 * the working state: editing changes the copy, dragging changes the order, and apply rebuilds the
 * stored list from the rows. The page also remembers where each loaded rule came from, which lets
 * keepEditedRules pass single edits to the window's live settings. The controls must be built
 * before fill, and fill must run before apply or the keyword list would be stored empty.
 */
#include "options/TerminalPage.h"

#include "common/Globals.h"
#include "controls/FilterField.h"
#include "controls/HexField.h"
#include "controls/NewBevelButton.h"
#include "controls/NumberField.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "options/EventHook.h"
#include "options/ListRows.h"
#include "options/OptionValues.h"
#include "options/OptionsForm.h"
#include "options/WinConnOptions.h"
#include "options/winKeywordFormats.h"
#include "receive/KeywordFormatSet.h"
#include "stores/AppState.h"
#include "terminal/TerminalOptionsHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTreeWidget>

// Lets a QVariant hold the shared pointer, which is how addRow attaches a rule to its row and
// rule() gets it back.
Q_DECLARE_METATYPE(std::shared_ptr<KeywordFormatSet>)

namespace {

using Id = SettingId;

// Both Enter popups use these rows, and the row index is itself the stored setting: "CR+LF" is 0
// and "Custom" is 3. Reordering or inserting rows would change the meaning of saved settings.
const QStringList EnterRows{"CR+LF", "CR", "LF", "Custom", "None"};
const QString CustomSequenceHelp =
    QStringLiteral("Custom Sequence\n\nThis defines the custom character sequence to be sent if "
                   "\"Custom\" is selected above.");
const QString SpecialKeysHelp = QStringLiteral(
    "Emulate Special Keys\n\nIf checked, certain keypresses are replaced with the corresponding "
    "ANSI escape sequences before sending.\nIf unchecked, the raw ASCII codes will be sent for "
    "these key presses.\n\nKey                      Raw ASCII     Emulation\n- UP Arrow:          "
    "0x1E               ESC[A\n- DOWN Arrow:    0x1F               ESC[B\n- RIGHT Arrow:    0x1D "
    "              ESC[C\n- LEFT Arrow:      0x1C               ESC[D\n- HOME:               "
    "0x01               ESC[H\n- END:                  0x04               ESC[F\n\nThese "
    "emulations are useful when communicating with MCUs running MicroPython or similar in REPL "
    "mode.");
const QString LineModeHelp = QStringLiteral(
    "Line Mode\n\nTyped characters are added to a send buffer. The contents of the send buffer "
    "(i.e. one line of text) are sent when the enter key is pressed.\nLine Mode supports "
    "History. I.e. the up and down arrow keys can be used to send previously typed lines.");
const QString KeywordSwitchHelp = QStringLiteral(
    "Enable Formatting\n\nIf checked, the formats in the list above applied to the data "
    "displayed in plain text mode.\n\nNOTE: It is recommended to not use this option with large "
    "receive buffer sizes as it can impact display performance with large amounts of data.");

QString bullet()
{
    return QString(QChar(0x2022));
}

} // namespace

void TerminalPage::build(OptionsForm &form)
{
    QWidget *canvas = form.canvas(1);
    QGroupBox *group = form.group(QStringLiteral("GroupTerminalOptions"),
                                  QStringLiteral("Terminal Options"), {canvas, {5, 5, 326, 315}});
    buildOptions(form, group);
    buildEnterRows(form, group);
    // This step comes last because it also binds the keys of the three entry fields, which the two
    // steps before it create.
    buildKeywords(form, canvas);
}

void TerminalPage::buildOptions(OptionsForm &form, QWidget *g)
{
    form.label(QStringLiteral("labMode"), QStringLiteral("Terminal Mode:"),
               {g, {10, 22, 115, 20}, 1},
               QStringLiteral("Terminal Mode\n\nSets the operating mode of the terminal."));
    QWidget *modes =
        form.radioCanvas(QStringLiteral("cvRadioEnterKeyEmulation1"), {g, {128, 22, 131, 44}, 3});
    // The number after the name is the TerminalMode value the button stands for, 1 for Line and 0
    // for Raw. The order on screen is set by the geometry alone, so fill and apply can look
    // buttons up by mode.
    form.radio(QStringLiteral("radioMode"), 1, QStringLiteral("Line Mode"),
               {modes, {4, 24, 127, 20}, 0}, LineModeHelp);
    form.radio(QStringLiteral("radioMode"), 0, QStringLiteral("Raw Mode"),
               {modes, {4, 0, 127, 20}, 1},
               QStringLiteral("Raw Mode\n\nSends each pressed key as it is typed."))
        ->setChecked(true);
    form.check(QStringLiteral("chkEcho"), QStringLiteral("Local Echo"), {g, {10, 219, 267, 20}, 5},
               QStringLiteral("Local Echo\n\nIf checked, locally entered data will be echoed in "
                              "the terminal window."));
    form.check(QStringLiteral("chkReplaceTAB"), QStringLiteral("Replace TAB key with spaces"),
               {g, {10, 242, 277, 20}, 6},
               QStringLiteral("Replace TAB key with spaces\n\nIf checked, replaces TAB key presses "
                              "with the number of spaces specified below."));
    const QString spacesHelp = QStringLiteral(
        "No. of spaces\n\nSpecifies the number of spaces with which to replace TAB key presses.");
    form.label(QStringLiteral("LabNoOfSpaces"), QStringLiteral("No. of spaces:"),
               {g, {37, 263, 146, 20}, 7}, spacesHelp);
    form.number(QStringLiteral("txtNoOfSpaces"), {g, {212, 263, 40, 22}, 8}, spacesHelp);
    form.check(QStringLiteral("chkEmulateSpecialKeys"), QStringLiteral("Emulate Special Keys"),
               {g, {10, 286, 267, 20}, 13}, SpecialKeysHelp);
    form.check(QStringLiteral("chkSaveTXHistory"), QStringLiteral("Save History"),
               {g, {153, 70, 129, 20}, 14},
               QStringLiteral("Save History\n\nIf checked, the history of commands entered in Line "
                              "Mode will be saved as part of the connections settings. When such "
                              "settings are loaded, the command history will be restored."));
}

void TerminalPage::buildEnterRows(OptionsForm &form, QWidget *g)
{
    const QString enterHelp = QStringLiteral(
        "Enter Key Emulation\n\nDefines what character(s) to send when the Enter key is pressed.");
    form.label(QStringLiteral("labEnterKeyEmulation"), QStringLiteral("Enter Key Emulation:"),
               {g, {10, 103, 188, 20}, 0}, enterHelp);
    form.popup(QStringLiteral("popEnterKeyEmulation"), EnterRows, 0, {g, {210, 102, 99, 20}, 9},
               enterHelp);
    form.hex(QStringLiteral("txtCustomSequence"), {g, {210, 131, 105, 22}, 11}, CustomSequenceHelp);
    form.label(QStringLiteral("labCustomSequence"), QStringLiteral("Custom Sequence (Hex):"),
               {g, {30, 131, 168, 20}, 12}, CustomSequenceHelp);
    form.label(
        QStringLiteral("labNumPadEnterKeyEmulation"), QStringLiteral("NumPad Enter Emulation:"),
        {g, {10, 161, 188, 20}, 15},
        QStringLiteral("NumPad Enter Emulation\n\nDefines what character(s) to send when the "
                       "Enter key on the number pad is pressed."));
    form.label(
        QStringLiteral("labNumPadCustomSequence"), QStringLiteral("Custom Sequence (Hex):"),
        {g, {30, 189, 168, 20}, 16},
        QStringLiteral("NumPad Enter Emulation\n\nDefines what character(s) to send when the "
                       "Enter key is pressed."));
    form.hex(QStringLiteral("txtNumPadCustomSequence"), {g, {210, 189, 105, 22}, 17},
             CustomSequenceHelp);
    form.popup(
        QStringLiteral("popNumPadEnterKeyEmulation"), EnterRows, 0, {g, {210, 160, 99, 20}, 18},
        QStringLiteral("Numpad Enter Emulation\n\nDefines what character(s) to send when the "
                       "Enter key on the number pad is pressed."));
}

void TerminalPage::buildKeywords(OptionsForm &form, QWidget *canvas)
{
    QGroupBox *g =
        form.group(QStringLiteral("grKeywordFormatting"), QStringLiteral("Keyword Formatting"),
                   {canvas, {5, 332, 326, 147}, 1});
    NewBevelButton *add = form.bevel(
        QStringLiteral("btnAddKeyword"), QStringLiteral("Add..."), {g, {9, 119, 64, 22}, 0},
        QStringLiteral("Add...\n\nAdds a keyword format to the list and opens it for editing."));
    NewBevelButton *remove = form.bevel(
        QStringLiteral("btnDeleteKeyword"), QStringLiteral("Delete"), {g, {75, 119, 64, 22}, 1},
        QStringLiteral("Delete\n\nDeletes the selected keyword formats from the list."));
    for (NewBevelButton *button : {add, remove})
        button->setFocusPolicy(Qt::StrongFocus);
    // Nothing is selected in a new list. From here on lKeywords_MouseDown switches the button,
    // depending on whether a press hits a row.
    remove->setEnabled(false);
    QTreeWidget *list = form.list(QStringLiteral("lKeywords"), 2, {g, {9, 39, 308, 76}, 2});
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows can be dragged within the list only. Their order matters, because apply stores the
    // rules from top to bottom.
    list->setDragDropMode(QAbstractItemView::InternalMove);
    list->setDefaultDropAction(Qt::MoveAction);
    ListRows::spaceRows(list);
    // The stretch of the last section has to be off, or the narrow bullet column would grow in
    // place of the keyword column. The bullet width follows the font: a height of 16 gives
    // int(22.4) + 4 = 26 pixels.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    list->header()->resizeSection(1, int(list->fontMetrics().height() * 1.4) + 4);
    form.check(QStringLiteral("chkUseKeywordFormatting"), QStringLiteral("Enable formatting"),
               {g, {164, 119, 162, 20}, 3}, KeywordSwitchHelp);
    form.label(QStringLiteral("labMacros"), QStringLiteral("Keywords (double-click to edit):"),
               {g, {9, 19, 179, 20}, 4}, {}, true);
    connectKeywordList();
    for (FilterField *field : std::initializer_list<FilterField *>{
             d.txtNoOfSpaces(), d.txtCustomSequence(), d.txtNumPadCustomSequence()})
        d.bindFieldKeys(field);
}

void TerminalPage::connectKeywordList()
{
    QTreeWidget *list = d.lKeywords();
    QObject::connect(d.btnAddKeyword(), &NewBevelButton::Action, &d,
                     [this] { btnAddKeyword_Action(); });
    QObject::connect(d.btnDeleteKeyword(), &NewBevelButton::Action, &d,
                     [this] { btnDeleteKeyword_Action(); });
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, &d,
                     [this] { lKeywords_DoubleClick(); });
    // Item views get mouse events on their viewport but key events on the list itself, hence two
    // hooks. Positions relative to the viewport are also what itemAt expects. In both hooks the
    // event type is tested before the cast, which is valid for that type only.
    EventHook::install(list->viewport(), [this](QEvent *event) {
        if (event->type() == QEvent::MouseButtonPress)
            return lKeywords_MouseDown(static_cast<QMouseEvent *>(event)->position().toPoint());
        return false;
    });
    EventHook::install(list, [this](QEvent *event) {
        return event->type() == QEvent::KeyPress &&
               lKeywords_KeyDown(static_cast<QKeyEvent *>(event)->key());
    });
}

void TerminalPage::fill(TerminalOptionsHost &)
{
    SettingsAccess &s = d.editedAccess();
    // A stored mode with no matching button yields null, and the Raw Mode default set in
    // buildOptions then stays checked.
    if (QRadioButton *mode = d.radioMode(d.edited().view.TerminalMode))
        mode->setChecked(true);
    d.chkSaveTXHistory()->setChecked(d.edited().transmit.SaveTXHistory);
    d.popEnterKeyEmulation()->setCurrentIndex(int(s.integer(Id::EnterKeyEmulation)));
    d.txtCustomSequence()->setText(
        AppState::hexadecimal(s.bytes(Id::EnterKeyEmulationCustomSequence)));
    d.popNumPadEnterKeyEmulation()->setCurrentIndex(int(s.integer(Id::NumPadEnterKeyEmulation)));
    d.txtNumPadCustomSequence()->setText(
        AppState::hexadecimal(s.bytes(Id::NumPadEnterKeyEmulationCustomSequence)));
    d.chkEcho()->setChecked(s.flag(Id::LocalEcho));
    d.chkReplaceTAB()->setChecked(s.flag(Id::ReplaceTAB));
    d.txtNoOfSpaces()->setText(QString::number(d.edited().transmit.TABSpaces));
    d.chkEmulateSpecialKeys()->setChecked(s.flag(Id::EmulateSpecialKeys));
    d.chkUseKeywordFormatting()->setChecked(d.edited().receive.UseKeywordFormatting);
    // Each rule exists twice from here: "kept" is the copy that the row and the editor share,
    // "held" is a snapshot of the value as loaded. Comparing them later shows whether the user
    // changed the rule. The map entry is made before the pointer is moved into the row, and it
    // keeps the copy alive even if the row is deleted. Rows are appended, so the list must be
    // empty when this starts.
    for (qsizetype i = 0; i < d.edited().receive.KeywordFormats.size(); ++i) {
        const KeywordFormatSet &held = d.edited().receive.KeywordFormats.at(i);
        auto kept = std::make_shared<KeywordFormatSet>(held);
        mOrigins[kept] = {i, held};
        addRow(std::move(kept), -1);
    }
    // addRow attaches only the rule, so the text, bullet, font and colour appear with this call.
    UpdateKeywordsList();
}

void TerminalPage::apply(TerminalOptionsHost &)
{
    SettingsAccess &s = d.editedAccess();
    // The values tried are the ones the radio buttons were built with. If neither is checked, the
    // stored mode stays as it was.
    for (int mode : {0, 1}) {
        if (d.radioMode(mode)->isChecked()) {
            d.edited().view.TerminalMode = mode;
            break;
        }
    }
    d.edited().transmit.SaveTXHistory = d.chkSaveTXHistory()->isChecked();
    s.setSettingValue(Id::LocalEcho, d.chkEcho()->isChecked());
    s.setSettingValue(Id::ReplaceTAB, d.chkReplaceTAB()->isChecked());
    d.edited().transmit.TABSpaces =
        int(OptionValues::clamped(d.txtNoOfSpaces()->text(), SettingId::TABSpaces));
    // A combo box reports -1 when no row is chosen; the stored setting is then kept, since -1
    // names no row of EnterRows. The number pad popup below follows the same rule.
    if (d.popEnterKeyEmulation()->currentIndex() >= 0)
        s.setSettingValue(Id::EnterKeyEmulation, qint64(d.popEnterKeyEmulation()->currentIndex()));
    // The field holds hex text while the setting holds bytes, so this converts in the opposite
    // direction to fill.
    s.setSettingValue(Id::EnterKeyEmulationCustomSequence,
                      AppState::plain(d.txtCustomSequence()->text()));
    if (d.popNumPadEnterKeyEmulation()->currentIndex() >= 0)
        s.setSettingValue(Id::NumPadEnterKeyEmulation,
                          qint64(d.popNumPadEnterKeyEmulation()->currentIndex()));
    s.setSettingValue(Id::NumPadEnterKeyEmulationCustomSequence,
                      AppState::plain(d.txtNumPadCustomSequence()->text()));
    s.setSettingValue(Id::EmulateSpecialKeys, d.chkEmulateSpecialKeys()->isChecked());
    d.edited().receive.UseKeywordFormatting = d.chkUseKeywordFormatting()->isChecked();
    // The stored list is rebuilt rather than patched, which covers additions, deletions and
    // reordering at once. Dragging the third rule to the top makes it index 0 here. Rules are
    // appended by value, so later edits to a row do not reach the stored list until the next
    // apply.
    d.edited().receive.KeywordFormats.clear();
    QTreeWidget *list = d.lKeywords();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (const auto kept = rule(list->topLevelItem(i)))
            d.edited().receive.KeywordFormats.append(*kept);
    }
}

// A window rule that something else replaced meanwhile (a settings file, automation) is left
// alone.
void TerminalPage::keepEditedRules(TerminalOptionsHost &w)
{
    // Only rules loaded by fill are in mOrigins; those made with the Add button reach the settings
    // through apply alone. An untouched rule equals its snapshot and is skipped.
    bool changed = false;
    for (auto &[kept, origin] : mOrigins) {
        if (*kept == origin.held)
            continue;
        // The size test must come first, as the window's list may have become shorter and at()
        // needs a valid index. Say the rule at index 1 was loaded as "ERR" and edited to "ERROR":
        // it is written if the window still has the "ERR" rule at 1, but not if another rule is
        // there now.
        if (origin.index < w.terminalCore().settings().receive.KeywordFormats.size() &&
            w.terminalCore().settings().receive.KeywordFormats.at(origin.index) == origin.held) {
            w.terminalCore().settings().receive.KeywordFormats[origin.index] = *kept;
            changed = true;
        }
        // The snapshot moves on whether or not the rule was written, so the same edit is not tried
        // again on the next call, and a further edit is compared with this newer value.
        origin.held = *kept;
    }
    if (changed)
        w.setContentsChanged(true);
}

// Returns the row's own rule, not a copy, so changes made through it show at the next
// UpdateKeywordsList. A null row or a row without a rule gives a null pointer, which callers test
// for.
std::shared_ptr<KeywordFormatSet> TerminalPage::rule(const QTreeWidgetItem *row)
{
    return row ? row->data(0, Qt::UserRole).value<std::shared_ptr<KeywordFormatSet>>() : nullptr;
}

QTreeWidgetItem *TerminalPage::addRow(std::shared_ptr<KeywordFormatSet> kept, int at)
{
    auto *row = new QTreeWidgetItem;
    // Drop is left out of the flags, so a dragged row can land between rows but not on one.
    // Together with ItemNeverHasChildren this keeps the list flat, which matters because the loops
    // here visit top-level rows only.
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled |
                  Qt::ItemNeverHasChildren);
    row->setData(0, Qt::UserRole, QVariant::fromValue(std::move(kept)));
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    QTreeWidget *list = d.lKeywords();
    // A negative position appends; any other becomes the new row's index and pushes the row there
    // down.
    if (at < 0)
        list->addTopLevelItem(row);
    else
        list->insertTopLevelItem(at, row);
    return row;
}

// Each row shows its rule's keyword in the rule's colour and styles, and a bullet when the style
// runs to the end of the line.
void TerminalPage::UpdateKeywordsList()
{
    QTreeWidget *list = d.lKeywords();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = list->topLevelItem(i);
        const auto kept = rule(row);
        if (!kept)
            continue;
        row->setText(0, kept->Text);
        row->setText(1, kept->FormatLine ? bullet() : QString());
        // The font starts from the list's own each time and all three styles are set outright, so
        // a style switched off in the editor also disappears from the row.
        QFont font = list->font();
        font.setBold(kept->Bold);
        font.setItalic(kept->Italic);
        font.setUnderline(kept->Underline);
        row->setFont(0, font);
        row->setForeground(0, kept->TextColor);
    }
    list->viewport()->update();
}

void TerminalPage::btnAddKeyword_Action()
{
    auto added = std::make_shared<KeywordFormatSet>();
    QTreeWidget *list = d.lKeywords();
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty()) {
        // The row gets a copy of the pointer, not a moved one, because edit still needs it below.
        // Row and editor then share one rule.
        addRow(added, -1);
    } else {
        // The new rule takes the place of the first item in the selection: with row 2 selected it
        // becomes row 2 and the old one becomes row 3.
        addRow(added, list->indexOfTopLevelItem(selected.first()));
        list->clearSelection();
    }
    edit(added);
}

void TerminalPage::edit(std::shared_ptr<KeywordFormatSet> kept)
{
    auto *editor = new winKeywordFormats(&d, std::move(kept));
    editor->open();
}

void TerminalPage::lKeywords_DoubleClick()
{
    QTreeWidget *list = d.lKeywords();
    QTreeWidgetItem *first = nullptr;
    // With several rows selected, the topmost one is opened, as the search runs in list order and
    // stops at the first hit. With none selected, rule() receives null and no editor opens.
    for (int i = 0; i < list->topLevelItemCount() && !first; ++i) {
        if (list->topLevelItem(i)->isSelected())
            first = list->topLevelItem(i);
    }
    if (const auto kept = rule(first))
        edit(kept);
}

void TerminalPage::btnDeleteKeyword_Action()
{
    // Only the list changes here. The edited settings lose the rules when apply next rebuilds them
    // from the remaining rows.
    Globals::DeleteSelectedRows(d.lKeywords(), true);
}

bool TerminalPage::lKeywords_MouseDown(const QPoint &position)
{
    // A press on empty space disables the button, a press on a row enables it.
    d.btnDeleteKeyword()->setEnabled(d.lKeywords()->itemAt(position) != nullptr);
    return false;
}

bool TerminalPage::lKeywords_KeyDown(int key)
{
    // Both keys delete, and they call the action directly, so they do not depend on the button
    // being enabled. The result tells the hook whether the key was used.
    if (key != Qt::Key_Backspace && key != Qt::Key_Delete)
        return false;
    btnDeleteKeyword_Action();
    return true;
}
