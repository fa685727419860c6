/*
 * Checks the page that lists the macros and picks those to run at start, as prefix and as postfix.
 * A macro is one text with an optional TAB and label, and a choice is stored as the label, not as
 * an index. Opening the dialog looks each stored label up in the list, and OK writes the label of
 * the chosen row. The macro manager changes the stored macros itself, so after its OK the page is
 * filled again from the settings.
 */
#include "Gone.h"
#include "OptionsFixture.h"

#include "controls/NewBevelButton.h"
#include "core/SettingsBinding.h"
#include "options/OptionsForm.h"
#include "options/WinConnOptions.h"
#include "terminal/window/winTerm.h"
#include "windows/transmit/WinMacros.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

using Id = SettingId;

class MacrosOptions : public OptionsFixture
{
protected:
    QStringList listRows(WinConnOptions *d)
    {
        QStringList rows;
        for (int i = 0; i < d->lTxMacros()->topLevelItemCount(); ++i)
            rows << d->lTxMacros()->topLevelItem(i)->text(0);
        return rows;
    }
};

} // namespace

TEST_F(MacrosOptions, RowsAreLabelsAndChoicesAreStoredByLabel)
{
    // One TAB splits a macro into text and label. Without a TAB, or with two, the whole entry is
    // the label, so "B" and "x\ty\tz" stand as they are, while "text\t" has an empty label.
    window->setTxMacros({"hello\tfirst", "B", "text\t", "x\ty\tz"});
    SettingsBinding &s = window->settings();
    s.setSettingValue(Id::AutoRunMacro, QString("FIRST"));
    s.setSettingValue(Id::AutoPrefixMacro, QString("gone"));
    s.setSettingValue(Id::AutoPostfixMacro, QString());
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    const QStringList labels{"first", "B", "", "x\ty\tz"};
    EXPECT_EQ(listRows(d), labels);
    for (QComboBox *popup :
         {d->popAutoStartTxMacro(), d->popAutoPrefixTxMacro(), d->popAutoPostfixTxMacro()})
        EXPECT_EQ(OptionsForm::rows(popup), QStringList({"None", ""}) + labels);
    EXPECT_EQ(d->popAutoStartTxMacro()->currentText(), "first"); // letter case ignored
    EXPECT_EQ(d->popAutoPrefixTxMacro()->currentIndex(), 0);     // a dangling choice shows None
    // The rows are None, the empty row, "first", "B" and then the empty label, which makes 4.
    EXPECT_EQ(d->popAutoPostfixTxMacro()->currentIndex(), 4);    // the empty label matches
    EXPECT_TRUE(d->DisplayRefreshRequired);

    choose(d->popAutoPrefixTxMacro(), "B");
    click(d->btnOK());
    // Stored as "FIRST" before, it now has the label's own spelling.
    EXPECT_EQ(s.text(Id::AutoRunMacro), "first");
    EXPECT_EQ(s.text(Id::AutoPrefixMacro), "B");
    EXPECT_EQ(s.text(Id::AutoPostfixMacro), "");
}

TEST_F(MacrosOptions, NoMacrosGiveOnlyNoneAndNoneStoresNothing)
{
    window->setTxMacros({});
    // Matches no macro, so the menu shows None, and OK overwrites the old choice although nobody
    // touched it.
    window->settings().setSettingValue(Id::AutoRunMacro, QString("old"));
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(listRows(d).isEmpty());
    EXPECT_EQ(OptionsForm::rows(d->popAutoStartTxMacro()), QStringList{"None"});
    click(d->btnOK());
    EXPECT_EQ(window->settings().text(Id::AutoRunMacro), "");

    window->setTxMacros({"a\tNone", "b\t-"});
    d = openOptions();
    ASSERT_NE(d, nullptr);
    choose(d->popAutoStartTxMacro(), "None");
    // Row 3 comes after None, the empty row and the label "None". Choosing it stores an empty
    // text, the same as None does.
    d->popAutoPrefixTxMacro()->setCurrentIndex(3); // the macro labelled "-"
    click(d->btnOK());
    EXPECT_EQ(window->settings().text(Id::AutoRunMacro), "");
    EXPECT_EQ(window->settings().text(Id::AutoPrefixMacro), "");
}

TEST_F(MacrosOptions, BackspaceHidesARowAndTheManagerRefillsThePage)
{
    window->setTxMacros({"1\tone", "2\ttwo", "3\tthree"});
    window->settings().setSettingValue(Id::AutoPrefixMacro, QString("two"));
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    QTreeWidget *list = d->lTxMacros();
    click(list->viewport(), list->visualItemRect(list->topLevelItem(0)).center());
    QTest::keyClick(list, Qt::Key_Backspace);
    EXPECT_EQ(listRows(d), QStringList({"two", "three"}));
    // Backspace took the row off the page only. The window still has all three macros, and so has
    // the manager below.
    EXPECT_EQ(window->TxMacros().size(), 3);
    // Not yet stored, so the refill after the manager's OK puts "two" back.
    choose(d->popAutoPrefixTxMacro(), "three");

    // The manager opens within the dialog; its OK refills the list and the stored choices.
    click(d->btnManageMacros());
    // A QPointer turns null when the manager is destroyed, so it can still be tested after its OK.
    QPointer<WinMacros> manager = d->findChild<WinMacros *>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->lMacros()->topLevelItemCount(), 3);
    manager->btnOK()->click();
    EXPECT_TRUE(gone(manager));
    EXPECT_EQ(listRows(d), QStringList({"one", "two", "three"}));
    EXPECT_EQ(d->popAutoPrefixTxMacro()->currentText(), "two");
    click(d->btnCancel());
    EXPECT_EQ(window->settings().text(Id::AutoPrefixMacro), "two");
}
