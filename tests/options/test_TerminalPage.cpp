/*
 * Checks the terminal options: how settings fill the fields, how OK stores them, and how keyword
 * rules are listed, added, edited, deleted and reordered. The cases set values on the window, open
 * the dialog, work its widgets and read the window's settings again. Adding, deleting and moving
 * rows reach the window's rules only with OK, while an accepted edit of a rule the window already
 * has reaches them at once. Several cases depend on that difference, so they read the list rows
 * and the window's rules separately.
 */
#include "OptionsFixture.h"

#include "controls/HexField.h"
#include "controls/NewBevelButton.h"
#include "controls/NumberField.h"
#include "core/SettingsBinding.h"
#include "options/WinConnOptions.h"
#include "options/winKeywordFormats.h"
#include "receive/KeywordFormatSet.h"
#include "terminal/window/winTerm.h"

#include "controls/SmartColorWell.h"
#include "core/TerminalCore.h"
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

namespace {

using Id = SettingId;

// Fields not set here keep the defaults of KeywordFormatSet. Black is the colour that a rule
// nobody edited is later expected to show.
KeywordFormatSet rule(const QString &text, QColor color = Qt::black, bool formatLine = false)
{
    KeywordFormatSet r;
    r.Text = text;
    r.TextColor = color;
    r.FormatLine = formatLine;
    return r;
}

// Gives the cases two views of the rules: the rows in the dialog's list and the texts in the
// window's settings. Comparing them shows whether a change is still waiting in the dialog or is
// already stored.
class TerminalOptions : public OptionsFixture
{
protected:
    // Joins both columns with a bar so that one string describes a row. The second column holds a
    // bullet when FormatLine is set: a plain rule OK reads "OK|", and ERROR with the flag has the
    // bullet after the bar.
    QStringList keywordRows(WinConnOptions *dialog)
    {
        QStringList rows;
        QTreeWidget *list = dialog->lKeywords();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1);
        return rows;
    }
    QStringList windowRules() const
    {
        QStringList texts;
        // The method being const does not make the object behind window const, so as_const is what
        // gives the loop read-only access. Without it, a range loop over a shared Qt container may
        // detach and copy it.
        for (const KeywordFormatSet &r :
             std::as_const(window->core().settings().receive.KeywordFormats))
            texts << r.Text;
        return texts;
    }
    // Replaces the selection rather than adding to it. The rows must exist, since topLevelItem()
    // returns null for an index outside the list.
    void selectRows(WinConnOptions *dialog, const QList<int> &rows)
    {
        QTreeWidget *list = dialog->lKeywords();
        list->clearSelection();
        for (int row : rows)
            list->topLevelItem(row)->setSelected(true);
    }
    // The point is in viewport coordinates, which is why mouse events built from it go to
    // list->viewport() and not to the list.
    QPoint rowCentre(WinConnOptions *dialog, int row)
    {
        QTreeWidget *list = dialog->lKeywords();
        return list->visualItemRect(list->topLevelItem(row)).center();
    }
};

} // namespace

// Runs in two passes. The first stores values, checks the fields and presses OK without touching
// them, so the values must survive; the second changes the fields through the widgets and checks
// what OK stores.
TEST_F(TerminalOptions, EveryPropertyRoundTrips)
{
    SettingsBinding &s = window->settings();
    window->core().settings().view.TerminalMode = 1;
    window->core().settings().transmit.SaveTXHistory = false;
    s.setSettingValue(Id::EnterKeyEmulation, qint64(3));
    s.setSettingValue(Id::EnterKeyEmulationCustomSequence, QByteArray("\r\n"));
    s.setSettingValue(Id::NumPadEnterKeyEmulation, qint64(2));
    s.setSettingValue(Id::NumPadEnterKeyEmulationCustomSequence, QByteArray());
    s.setSettingValue(Id::LocalEcho, true);
    s.setSettingValue(Id::ReplaceTAB, true);
    // This lies above the limit of 32 on purpose. The dialog shows the stored 100 as it is, and
    // only OK brings it down to 32.
    window->core().settings().transmit.TABSpaces = 100;
    s.setSettingValue(Id::EmulateSpecialKeys, true);
    window->core().settings().receive.UseKeywordFormatting = true;
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->radioMode(1)->isChecked());
    EXPECT_FALSE(dialog->chkSaveTXHistory()->isChecked());
    // The menu entries stand for stored numbers: 3 shows as Custom and 2 as LF, and in the second
    // pass None is stored as 4.
    EXPECT_EQ(dialog->popEnterKeyEmulation()->currentText(), "Custom");
    EXPECT_EQ(dialog->txtCustomSequence()->text(), "0D 0A");
    EXPECT_EQ(dialog->popNumPadEnterKeyEmulation()->currentText(), "LF");
    EXPECT_EQ(dialog->txtNumPadCustomSequence()->text(), "");
    EXPECT_TRUE(dialog->chkEcho()->isChecked());
    EXPECT_TRUE(dialog->chkReplaceTAB()->isChecked());
    EXPECT_EQ(dialog->txtNoOfSpaces()->text(), "100");
    EXPECT_TRUE(dialog->chkEmulateSpecialKeys()->isChecked());
    EXPECT_TRUE(dialog->chkUseKeywordFormatting()->isChecked());
    click(dialog->btnOK());
    EXPECT_EQ(window->core().settings().view.TerminalMode, 1);
    EXPECT_EQ(window->core().settings().transmit.TABSpaces, 32);
    EXPECT_EQ(s.bytes(Id::EnterKeyEmulationCustomSequence), QByteArray("\r\n"));
    EXPECT_EQ(s.integer(Id::NumPadEnterKeyEmulation), 2);
    EXPECT_TRUE(s.flag(Id::LocalEcho));

    // The new dialog starts from the values just stored. One click on each check box therefore
    // turns it off, except for the history box, which was off and goes on.
    dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    click(dialog->radioMode(0));
    click(dialog->chkSaveTXHistory());
    OptionsFixture::choose(dialog->popEnterKeyEmulation(), "None");
    // The custom bytes are stored although the menu beside them stays on LF. Lower-case digits are
    // accepted: 1b 5b becomes the escape byte and "[".
    dialog->txtNumPadCustomSequence()->setText("1b 5b");
    click(dialog->chkEcho());
    click(dialog->chkReplaceTAB());
    click(dialog->chkEmulateSpecialKeys());
    click(dialog->chkUseKeywordFormatting());
    click(dialog->btnOK());
    EXPECT_EQ(window->core().settings().view.TerminalMode, 0);
    EXPECT_TRUE(window->core().settings().transmit.SaveTXHistory);
    EXPECT_EQ(s.integer(Id::EnterKeyEmulation), 4);
    EXPECT_EQ(s.bytes(Id::NumPadEnterKeyEmulationCustomSequence), QByteArray("\x1b["));
    EXPECT_FALSE(s.flag(Id::LocalEcho));
    EXPECT_FALSE(s.flag(Id::ReplaceTAB));
    EXPECT_FALSE(s.flag(Id::EmulateSpecialKeys));
    EXPECT_FALSE(window->core().settings().receive.UseKeywordFormatting);
}

// Each entry needs a dialog of its own, because the value is stored by OK and the next entry
// starts with another openOptions().
TEST_F(TerminalOptions, NumberAndHexFieldsReadBack)
{
    const struct
    {
        // The stored number is held between 0 and 32 and loses its fraction: 33 gives 32, -4 gives
        // 0 and 12.9 gives 12. An empty field counts as 0.
        QString spaces;
        int stored;
    } spaces[] = {{"7", 7}, {"", 0}, {"-4", 0}, {"33", 32}, {"32", 32}, {"12.9", 12}};
    for (const auto &c : spaces) {
        WinConnOptions *dialog = openOptions();
        ASSERT_NE(dialog, nullptr);
        dialog->txtNoOfSpaces()->setText(c.spaces);
        click(dialog->btnOK());
        EXPECT_EQ(window->core().settings().transmit.TABSpaces, c.stored) << c.spaces.toStdString();
    }
    const struct
    {
        // Spaces are ignored even inside a pair, so "0 D0A" reads as 0D 0A. A single digit left
        // over still makes a byte: "0D0" gives 0D and 00. The explicit length of 2 is needed
        // there, since a QByteArray built from the literal alone would end at the zero byte.
        QString hex;
        QByteArray bytes;
    } sequences[] = {{"0D 0A", "\r\n"},
                     {"0d0a", "\r\n"},
                     {"0 D0A", "\r\n"},
                     {"0D0", QByteArray("\r\0", 2)},
                     {"", ""}};
    for (const auto &c : sequences) {
        WinConnOptions *dialog = openOptions();
        ASSERT_NE(dialog, nullptr);
        OptionsFixture::choose(dialog->popEnterKeyEmulation(), "CR"); // stored whatever is chosen
        dialog->txtCustomSequence()->setText(c.hex);
        click(dialog->btnOK());
        EXPECT_EQ(window->settings().bytes(Id::EnterKeyEmulationCustomSequence), c.bytes)
            << c.hex.toStdString();
    }
}

TEST_F(TerminalOptions, KeywordListShowsTheRules)
{
    KeywordFormatSet styled = rule("ERROR", QColor(255, 0, 0), true);
    // Only the middle rule is styled, so its neighbours can show that the style stays on its own
    // row.
    styled.Bold = styled.Italic = styled.Underline = true;
    window->core().settings().receive.KeywordFormats = {rule("OK"), styled, rule("WARN")};
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(keywordRows(dialog),
              QStringList({"OK|", QString("ERROR|") + QChar(0x2022), "WARN|"}));
    QTreeWidgetItem *row = dialog->lKeywords()->topLevelItem(1);
    EXPECT_EQ(row->foreground(0).color(), QColor(255, 0, 0));
    EXPECT_TRUE(row->font(0).bold());
    EXPECT_TRUE(row->font(0).italic());
    EXPECT_TRUE(row->font(0).underline());
    EXPECT_FALSE(dialog->lKeywords()->topLevelItem(0)->font(0).bold());
}

TEST_F(TerminalOptions, AddInsertsAboveTheSelectionAndOpensTheEditor)
{
    window->core().settings().receive.KeywordFormats = {rule("A"), rule("B"), rule("C")};
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    // B is at row 1, so the blank rule takes index 1 and B moves to 2.
    selectRows(dialog, {1});
    click(dialog->btnAddKeyword());
    EXPECT_EQ(keywordRows(dialog), QStringList({"A|", "|", "B|", "C|"}));
    // Adding clears the selection. The second press of the button further down relies on this to
    // put its rule at the end.
    EXPECT_TRUE(dialog->lKeywords()->selectedItems().isEmpty());
    auto *editor = dialog->findChild<winKeywordFormats *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "Keyword Format (Modem.BrenvaleSettings)");
    editor->txtText()->setText("NEW");
    editor->chkFormatLine()->setChecked(true);
    click(editor->btnOK());
    EXPECT_EQ(keywordRows(dialog).at(1), QString("NEW|") + QChar(0x2022));

    // With nothing selected the new rule comes last; cancelled, it stays a blank rule.
    click(dialog->btnAddKeyword());
    editor = dialog->findChild<winKeywordFormats *>();
    ASSERT_NE(editor, nullptr);
    click(editor->btnCancel());
    EXPECT_EQ(keywordRows(dialog).last(), "|");
    EXPECT_EQ(windowRules(), QStringList({"A", "B", "C"})); // nothing before OK
    click(dialog->btnOK());
    EXPECT_EQ(windowRules(), QStringList({"A", "NEW", "B", "C", ""}));
    EXPECT_TRUE(window->core().settings().receive.KeywordFormats.at(1).FormatLine);
}

TEST_F(TerminalOptions, AnEditedRuleChangesAtOnceWhileDeletingWaitsForOk)
{
    window->core().settings().receive.KeywordFormats = {rule("A"), rule("B"), rule("C"), rule("D")};
    // The changed mark is cleared first, so that finding it set later can be put down to the
    // editor's OK.
    window->setContentsChanged(false);
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    // A double click on a row edits its rule.
    QTreeWidget *list = dialog->lKeywords();
    // Qt item views accept a double click only on the item that was pressed last, so a click on
    // the same row comes first. That press also enables the Delete button used below.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(dialog, 2));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre(dialog, 2));
    auto *editor = dialog->findChild<winKeywordFormats *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->txtText()->text(), "C");
    editor->cColor()->setColor(QColor(0, 0, 255));
    click(editor->btnOK());
    EXPECT_EQ(list->topLevelItem(2)->foreground(0).color(), QColor(0, 0, 255));
    // The editor's OK changes the window's own rule at once, and the window counts as changed.
    EXPECT_EQ(window->core().settings().receive.KeywordFormats.at(2).TextColor, QColor(0, 0, 255));
    EXPECT_TRUE(window->ContentsChanged());
    // Delete is enabled by a press on a row; rows 1 and 2 go, the row now at 1 is selected.
    EXPECT_TRUE(dialog->btnDeleteKeyword()->isEnabled());
    selectRows(dialog, {1, 2});
    click(dialog->btnDeleteKeyword());
    EXPECT_EQ(keywordRows(dialog), QStringList({"A|", "D|"}));
    // Of A, B, C and D only A and D remain, so D has moved up to row 1 and takes the selection.
    EXPECT_TRUE(list->topLevelItem(1)->isSelected());
    click(dialog->btnCancel());
    // Cancel keeps the window's list of rules, the deleted ones included, and the edited colour.
    EXPECT_EQ(windowRules(), QStringList({"A", "B", "C", "D"}));
    EXPECT_EQ(window->core().settings().receive.KeywordFormats.at(2).TextColor, QColor(0, 0, 255));
    // B was deleted in the dialog but never edited; its black shows that the new colour went to C
    // alone.
    EXPECT_EQ(window->core().settings().receive.KeywordFormats.at(1).TextColor, QColor(0, 0, 0));
}

// Follows two edits in one dialog that is then cancelled: the first reaches the window's rule and
// stays, the second meets a rule that has changed since the dialog opened and is dropped.
TEST_F(TerminalOptions, AnEditedRuleStaysWhenTheDialogIsCancelled)
{
    window->core().settings().receive.KeywordFormats = {rule("A"), rule("ALARM")};
    window->core().settings().receive.UseKeywordFormatting = true;
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    QTreeWidget *list = dialog->lKeywords();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(dialog, 1));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre(dialog, 1));
    auto *editor = dialog->findChild<winKeywordFormats *>();
    ASSERT_NE(editor, nullptr);
    editor->txtText()->setText("FAULT");
    click(editor->chkBold());
    click(editor->chkFormatLine());
    click(editor->btnOK());
    // A rule changed meanwhile by someone else is not overwritten by a later edit.
    window->core().settings().receive.KeywordFormats[0].Text = "LOADED";
    // Pending deletions are carried out before the next editor opens. findChild() returns the
    // first match, so an editor still waiting to be deleted could be taken for the new one.
    TerminalFactory::flushDeletes();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(dialog, 0));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre(dialog, 0));
    editor = dialog->findChild<winKeywordFormats *>();
    ASSERT_NE(editor, nullptr);
    editor->txtText()->setText("EDITED");
    // The dialog was opened when this rule read A, but the window's rule now reads LOADED, so
    // "EDITED" does not reach the window.
    click(editor->btnOK());
    click(dialog->btnCancel());
    ASSERT_EQ(window->core().settings().receive.KeywordFormats.size(), 2);
    EXPECT_EQ(window->core().settings().receive.KeywordFormats.at(0).Text, "LOADED");
    const KeywordFormatSet &edited = window->core().settings().receive.KeywordFormats.at(1);
    EXPECT_EQ(edited.Text, "FAULT");
    EXPECT_TRUE(edited.Bold);
    EXPECT_TRUE(edited.FormatLine);
    EXPECT_FALSE(edited.Italic);
    // The next dialog shows the rule as edited.
    dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(keywordRows(dialog), QStringList({"LOADED|", QString("FAULT|") + QChar(0x2022)}));
}

TEST_F(TerminalOptions, KeysAndClicksOfTheKeywordList)
{
    window->core().settings().receive.KeywordFormats = {rule("A"), rule("B")};
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    QTreeWidget *list = dialog->lKeywords();
    // No row has been pressed yet. The button follows presses: one on a row enables it, one on the
    // empty area disables it again.
    EXPECT_FALSE(dialog->btnDeleteKeyword()->isEnabled());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(dialog, 0));
    EXPECT_TRUE(dialog->btnDeleteKeyword()->isEnabled());
    // Three pixels above the bottom edge lies under the two short rows, so the press hits no item.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(10, list->viewport()->height() - 3)); // below the rows
    EXPECT_FALSE(dialog->btnDeleteKeyword()->isEnabled());
    // The selection is emptied explicitly, so that Backspace has nothing to remove.
    list->clearSelection();
    QTest::keyClick(list, Qt::Key_Backspace); // taken, nothing removed
    EXPECT_EQ(list->topLevelItemCount(), 2);
    selectRows(dialog, {0, 1});
    // Both selected rows go with one key press, and no row is left that could take the selection
    // afterwards.
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    click(dialog->btnOK());
    // An empty list is stored as such; OK does not fall back to the earlier rules.
    EXPECT_TRUE(window->core().settings().receive.KeywordFormats.isEmpty());
}

TEST_F(TerminalOptions, DraggingARowReordersTheRules)
{
    window->core().settings().receive.KeywordFormats = {rule("A"), rule("B"), rule("C")};
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    QTreeWidget *list = dialog->lKeywords();
    EXPECT_EQ(list->dragDropMode(), QAbstractItemView::InternalMove);
    // The move a drop makes: the third row taken out and put on top, its rule travelling along.
    QTreeWidgetItem *moved = list->takeTopLevelItem(2);
    // takeTopLevelItem() hands the item to the caller without deleting it, and inserting it gives
    // it back to the list. Its data goes with it, so A, B, C becomes C, A, B when OK reads the
    // rows in order.
    list->insertTopLevelItem(0, moved);
    click(dialog->btnOK());
    EXPECT_EQ(windowRules(), QStringList({"C", "A", "B"}));
}
