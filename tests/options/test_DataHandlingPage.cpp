/*
 * Checks the data handling controls of the options dialog against the window's stored settings, in
 * both directions. A test writes the settings, opens the dialog so that its controls fill from
 * them, changes controls, presses OK and reads the same settings again. The order matters, because
 * the controls are compared with what was stored before the dialog opened. The last test follows
 * DisplayRefreshRequired, the dialog's mark that something was touched, and its effect on a paused
 * display.
 */
#include "OptionsFixture.h"

#include "controls/NumberField.h"
#include "core/TerminalCore.h"
#include "options/OptionsForm.h"
#include "options/WinConnOptions.h"
#include "terminal/window/winTerm.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

// Ties the name by which the dialog finds a check box to the rule it stands for. The pointer to
// member lets one loop read and write any of the rules through .* on the same object.
struct Switch
{
    const char *control;
    bool SpecialCharacterRules::*setting;
};

// A switch is covered by being listed here, as the loops below go over this table alone. Some
// pairs have unlike names, such as chkLF with IgnoreLineFeed and chkCR with CombineCR.
const Switch Switches[] = {
    {"chkFilterASCIIescapes", &SpecialCharacterRules::FilterASCIIescapeSequences},
    {"chkEscHome", &SpecialCharacterRules::HandleEscHome},
    {"chkEscClear", &SpecialCharacterRules::HandleEscClear},
    {"chkEscEnd", &SpecialCharacterRules::HandleEscEnd},
    {"chkHandleANSIFormatting", &SpecialCharacterRules::HandleANSIFormatting},
    {"chkConvertESCD", &SpecialCharacterRules::ConvertESCD},
    {"chkConvertNonPrint", &SpecialCharacterRules::ConvertNonPrint},
    {"chkRemoveHighBit", &SpecialCharacterRules::RemoveHighBit},
    {"chkEnableBackspace", &SpecialCharacterRules::EnableBackspace},
    {"chkBell", &SpecialCharacterRules::EnableBell},
    {"chkFF", &SpecialCharacterRules::EnableFormFeed},
    {"chkEOT", &SpecialCharacterRules::EnableEOT},
    {"chkETX", &SpecialCharacterRules::EnableETX},
    {"chkLF", &SpecialCharacterRules::IgnoreLineFeed},
    {"chkCR", &SpecialCharacterRules::CombineCR},
    {"chkUseRealCR", &SpecialCharacterRules::UseRealCR},
    {"chkFormatTABtext", &SpecialCharacterRules::FormatTABtext},
    {"chkReplaceSpacesWithTAB", &SpecialCharacterRules::ReplaceSpacesWithTAB},
};

// Adds nothing to the fixture but a suite name of its own, which GoogleTest takes from the class.
class DataHandlingOptions : public OptionsFixture
{
};

} // namespace

// Each switch shows its own setting: set one at a time, each box alone is checked, and OK stores
// each box into its own setting.
TEST_F(DataHandlingOptions, EverySwitchRoundTrips)
{
    // With 18 switches this makes 18 rounds. One switch on at a time reveals two boxes wired to
    // each other's settings, which equal values would hide.
    for (const Switch &on : Switches) {
        SCOPED_TRACE(on.control);
        // The comparison of addresses works because both loops hold references into the same
        // table. Copies of the rows would not compare equal.
        for (const Switch &s : Switches)
            window->core().settings().rules.*s.setting = &s == &on;
        WinConnOptions *dialog = openOptions();
        ASSERT_NE(dialog, nullptr);
        for (const Switch &s : Switches)
            EXPECT_EQ(dialog->control<QCheckBox>(s.control)->isChecked(), &s == &on) << s.control;
        // Flip every box: the one that was on goes off, all others come on.
        for (const Switch &s : Switches)
            dialog->control<QCheckBox>(s.control)->toggle();
        click(dialog->btnOK());
        for (const Switch &s : Switches)
            EXPECT_EQ(window->core().settings().rules.*s.setting, &s != &on) << s.control;
    }
}

// The limit acts at OK and not on display: a stored 40 is shown as 40 and comes back as 32, while
// 3 passes unchanged. Text outside the range goes to the nearer end, so "-5" gives 0 and "99"
// gives 32, and an empty field counts as 0.
TEST_F(DataHandlingOptions, ColumnWidthAndThresholdAreHeldTo32)
{
    window->core().settings().rules.FormatTABtextColumnWidth = 40;
    window->core().settings().rules.ReplaceSpacesWithTABthreshold = 3;
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->txtFormatTABtextColumnWidth()->text(), "40");
    EXPECT_EQ(dialog->txtReplaceSpacesWithTABthreshold()->text(), "3");
    click(dialog->btnOK());
    EXPECT_EQ(window->core().settings().rules.FormatTABtextColumnWidth, 32);
    EXPECT_EQ(window->core().settings().rules.ReplaceSpacesWithTABthreshold, 3);
    const struct
    {
        QString text;
        int stored;
    } cases[] = {{"", 0}, {"8", 8}, {"-5", 0}, {"99", 32}};
    for (const auto &c : cases) {
        dialog = openOptions();
        ASSERT_NE(dialog, nullptr);
        dialog->txtFormatTABtextColumnWidth()->setText(c.text);
        dialog->txtReplaceSpacesWithTABthreshold()->setText(c.text);
        click(dialog->btnOK());
        EXPECT_EQ(window->core().settings().rules.FormatTABtextColumnWidth, c.stored)
            << c.text.toStdString();
        EXPECT_EQ(window->core().settings().rules.ReplaceSpacesWithTABthreshold, c.stored)
            << c.text.toStdString();
    }
}

// OK writes the name that belongs to the selected row, not the text that was stored. So "macroman"
// comes back as "MacRoman", and an unknown or empty name selects row 0 and becomes
// "SystemDefault".
TEST_F(DataHandlingOptions, EncodingRows)
{
    const struct
    {
        QString stored;
        int row;
        QString written;
    } cases[] = {{"UTF8", 3, "UTF8"},
                 {"ASCII", 4, "ASCII"},
                 {"DOSArabic", 6, "DOSArabic"},
                 {"macroman", 1, "MacRoman"},
                 {"NoSuchEncoding", 0, "SystemDefault"},
                 {"", 0, "SystemDefault"}};
    for (const auto &c : cases) {
        window->core().settings().receive.PlainTextEncoding = c.stored;
        WinConnOptions *dialog = openOptions();
        ASSERT_NE(dialog, nullptr);
        const QStringList rows = OptionsForm::rows(dialog->popTextEncoding());
        // The 97 rows are the 96 encoding names and one empty row at 5. Names behind it sit one
        // row lower than their place in the store: DOSArabic has index 5 there and row 6 here.
        EXPECT_EQ(rows.size(), 97);
        EXPECT_EQ(rows.at(5), "");
        EXPECT_EQ(dialog->popTextEncoding()->currentIndex(), c.row) << c.stored.toStdString();
        click(dialog->btnOK());
        EXPECT_EQ(window->core().settings().receive.PlainTextEncoding, c.written);
    }
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    // KOI8_R lies behind the empty row, with index 39 in the store and row 40 here, so a lookup by
    // bare row number would give the wrong name.
    choose(dialog->popTextEncoding(), "KOI8_R");
    click(dialog->btnOK());
    EXPECT_EQ(window->core().settings().receive.PlainTextEncoding, "KOI8_R");
}

// The filling touches the page, so OK always takes a paused display out of its pause; typing into
// the number fields counts as a change too.
TEST_F(DataHandlingOptions, OkEndsAPausedDisplay)
{
    window->setPauseDisplay(true);
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->DisplayRefreshRequired);
    click(dialog->btnOK());
    EXPECT_FALSE(window->PauseDisplay());

    window->setPauseDisplay(true);
    dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    // Opening has already set the mark, so it is cleared by hand. Otherwise the check below would
    // pass without any key press.
    dialog->DisplayRefreshRequired = false;
    // The Right key moves the cursor and leaves the text alone, so a key press is enough to count
    // as a change.
    QTest::keyClick(dialog->txtReplaceSpacesWithTABthreshold(), Qt::Key_Right);
    EXPECT_TRUE(dialog->DisplayRefreshRequired);
    dialog->DisplayRefreshRequired = false;
    dialog->chkBell()->toggle();
    dialog->chkBell()->toggle(); // back as it was: still a change
    EXPECT_TRUE(dialog->DisplayRefreshRequired);
    // The mark is still set at this point, so the pause that remains shows that Cancel does not
    // act on it.
    dialog->btnCancel_Action();
    EXPECT_TRUE(window->PauseDisplay()); // Cancel leaves the pause
}
