/*
 * Drives the fonts page of the options dialog through its own widgets and compares what it shows,
 * and what OK writes, with the window's settings. The dialog takes its values from the settings
 * when it opens, so values are stored first, then openOptions runs, then the controls are worked.
 * Previews follow the controls at once, while the settings are read back after OK. The size dialog
 * behind "Other..." is handled by one helper, which leaves the text that dialog first showed in
 * shownSize for the test to check.
 */
#include "OptionsFixture.h"

#include "controls/NumberField.h"
#include "controls/SmartColorWell.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "options/FontsPage.h"
#include "options/OptionLists.h"
#include "options/OptionsForm.h"
#include "options/WinConnOptions.h"
#include "options/winFontSize.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowOptionsHost.h"
#include "terminal/window/winTerm.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>

namespace {

using Id = SettingId;

class FontsOptions : public OptionsFixture
{
protected:
    // Gives the three sizes known values that are in the standard list, so a test that changes one
    // of them knows what the other two menus show. The base SetUp runs first because window is
    // used right after it.
    void SetUp() override
    {
        OptionsFixture::SetUp();
        window->core().settings().view.TextFontSize = 12;
        window->core().settings().view.InputFontSize = 12;
        // The hex size is reached by its id through the settings binding, while the two sizes
        // above are plain fields of the core's view settings.
        window->settings().setSettingValue(Id::HexFontSize, 10);
    }
    // "Other..." chosen in a size menu, the size typed into the dialog and OK or Cancel.
    void otherSize(WinConnOptions *d, QComboBox *popup, const QString &typed, bool ok)
    {
        choose(popup, "Other...");
        // The size dialog is already open below d when choose returns. A failed assertion here
        // leaves only this helper, and the calling test goes on.
        auto *dialog = d->findChild<winFontSize *>();
        ASSERT_NE(dialog, nullptr);
        // Read before any typing, since the typed digits replace this text.
        shownSize = dialog->txtFontSize()->text();
        // Without the selection the digits would join the number already there instead of
        // replacing it.
        dialog->txtFontSize()->selectAll();
        QTest::keyClicks(dialog->txtFontSize(), typed);
        QTest::keyClick(dialog->txtFontSize(), ok ? Qt::Key_Return : Qt::Key_Escape);
        // findChild returns whichever winFontSize it meets, so a closed one must be gone before
        // the next call looks for its own.
        TerminalFactory::flushDeletes();
    }
    QString shownSize;
};

// Expected menu rows, built with the functions that the OptionLists tests check against literal
// lists. What is tested here is therefore which sizes the page passes on.
QStringList standardRows(const QList<int> &extra = {})
{
    return OptionLists::fontSizeRows(OptionLists::fontSizes(extra));
}

} // namespace

TEST_F(FontsOptions, SizeMenusListTheStandardAndStoredSizes)
{
    // 15 is not a standard size, so it has to appear as an extra row. The stored 12 and 10 are
    // standard and add none.
    window->core().settings().view.TextFontSize = 15;
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    // 19 sizes from 0 to 144, then "-" and "Other...".
    EXPECT_EQ(standardRows().size(), 21);
    // Only the text size is 15, yet all three menus list it.
    for (QComboBox *popup : {d->popTextSize(), d->pSizeLineMode(), d->popHexSize()})
        EXPECT_EQ(OptionsForm::rows(popup), standardRows({15}));
    EXPECT_EQ(d->popTextSize()->currentText(), "15");
    EXPECT_EQ(d->pSizeLineMode()->currentText(), "12");
    EXPECT_EQ(d->popHexSize()->currentText(), "10");
    EXPECT_EQ(d->lSource()->font().pointSize(), 15);
    EXPECT_EQ(d->lHex()->font().pointSize(), 10);
    // The "-" row cannot be chosen.
    const int dash = d->popTextSize()->findText("-");
    // Starts from a known row, the largest size 144 just above the dash. The check below asks only
    // that the dash is not left chosen, not which row is.
    d->popTextSize()->setCurrentIndex(dash - 1);
    choose(d->popTextSize(), dash);
    EXPECT_NE(d->popTextSize()->currentText(), "-");
}

TEST_F(FontsOptions, OtherAddsACustomSizeToItsOwnMenu)
{
    window->core().settings().view.TextFontSize = 24;
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    otherSize(d, d->popHexSize(), "22", true);
    // The dialog opens with the size that was in force, not with the "Other..." row just picked.
    EXPECT_EQ(shownSize, "10");
    EXPECT_EQ(d->popHexSize()->currentText(), "22");
    // 22 is placed in number order, between 20 and 24, not added at the end.
    EXPECT_EQ(d->popHexSize()->itemText(d->popHexSize()->currentIndex() - 1), "20");
    EXPECT_EQ(d->lHex()->font().pointSize(), 22);
    // The text menu was not filled again, so it does not know the 22 yet.
    EXPECT_EQ(d->popTextSize()->findText("22"), -1);

    otherSize(d, d->popTextSize(), "17", false); // Cancel: back to the stored size
    EXPECT_EQ(shownSize, "24");
    EXPECT_EQ(d->popTextSize()->currentText(), "24");
    otherSize(d, d->popTextSize(), "0", true); // OK with 0 counts as Cancel
    EXPECT_EQ(d->popTextSize()->currentText(), "24");
    otherSize(d, d->pSizeLineMode(), "19", true);
    EXPECT_EQ(d->pSizeLineMode()->currentText(), "19");
    // A menu filled again shows every custom size entered so far.
    otherSize(d, d->popTextSize(), "26", true);
    EXPECT_NE(d->popTextSize()->findText("22"), -1);

    // OK writes the last accepted size of each menu: 26, 19 and 22. The cancelled 17 and the
    // refused 0 leave no trace.
    click(d->btnOK());
    EXPECT_EQ(window->core().settings().view.TextFontSize, 26);
    EXPECT_EQ(window->core().settings().view.InputFontSize, 19);
    EXPECT_EQ(window->dataViews().HexFontSize(), 22);
}

TEST_F(FontsOptions, FontsColoursAndPreviewRoundTripAndApplyOncePerOk)
{
    window->core().settings().view.TextFont = "System";
    window->settings().setSettingValue(Id::HexFont, QString("No Such Font Anywhere"));
    window->core().settings().view.TextFontColor = QColor(10, 20, 30);
    window->core().settings().view.TextBackgroundColor = QColor(250, 240, 230);
    window->core().settings().view.LocalEchoColor = QColor(0, 128, 0);
    window->core().settings().view.ColorizeLocalEcho = true;
    window->core().settings().view.TextFontSize = 0;
    // Starts switched off, so that the single click further down switches it on.
    window->settings().setSettingValue(Id::CondenseLines, false);
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    const QStringList names = FontsPage::fontNames();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_TRUE(names.contains("SmallSystem"));
    // A stored name that is not installed is sorted in among the others, so the expected list is
    // sorted again after adding it.
    QStringList listed = names;
    listed << "No Such Font Anywhere";
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(OptionsForm::rows(d->popFont()), listed);
    EXPECT_EQ(d->popFont()->currentText(), "System");
    EXPECT_EQ(d->popHexFont()->currentText(), "No Such Font Anywhere"); // listed though missing
    EXPECT_EQ(d->cTextColor()->ColorSelected, QColor(10, 20, 30));
    EXPECT_EQ(d->lSource()->palette().color(QPalette::Text), QColor(10, 20, 30));
    EXPECT_EQ(d->lSource()->palette().color(QPalette::Base), QColor(250, 240, 230));
    EXPECT_EQ(d->cLocalEchoColor()->ColorSelected, QColor(0, 128, 0));
    EXPECT_TRUE(d->chkColorizeLocalEcho()->isChecked());
    EXPECT_TRUE(d->lSource()->toPlainText().startsWith(" !\"#"));
    EXPECT_EQ(d->lSource()->toPlainText().size(), 224);

    // Condensed lines with a stored size of 0 are 12 points high.
    click(d->chkCondenseLines());
    const QTextBlockFormat format = d->lSource()->document()->firstBlock().blockFormat();
    EXPECT_EQ(format.lineHeightType(), int(QTextBlockFormat::FixedHeight));
    // Points become pixels at 72 points to the inch: 12 points are 12 pixels at 72 dpi and 16 at
    // 96 dpi.
    EXPECT_DOUBLE_EQ(format.lineHeight(), 12 * d->lSource()->logicalDpiY() / 72.0);

    // The preview takes the new colour at once, before OK.
    d->cBackGroundColor()->setColor(QColor(0, 0, 0));
    EXPECT_EQ(d->lSource()->palette().color(QPalette::Base), QColor(0, 0, 0));
    d->cLocalEchoColor()->setColor(QColor(255, 0, 0));
    // Connected just before OK, so calls made while the dialog was opened and worked do not count.
    // Each signal adds 1 for the wanted name and 0 for another.
    int applied = 0;
    QObject::connect(window, &winTerm::handlerCalled, window,
                     [&applied](const QString &name) { applied += name == "ApplyFontSettings"; });
    click(d->btnOK());
    EXPECT_EQ(window->core().settings().view.TextFont, "System");
    EXPECT_EQ(window->dataViews().HexFont(),
              "No Such Font Anywhere"); // the missing font keeps its name
    EXPECT_TRUE(window->dataViews().CondenseLines());
    EXPECT_EQ(window->core().settings().view.TextBackgroundColor, QColor(0, 0, 0));
    EXPECT_EQ(window->core().settings().view.LocalEchoColor, QColor(255, 0, 0));
    // Line condensing and two colours changed, yet the settings are applied once for the whole OK,
    // not once per value.
    EXPECT_EQ(applied, 1);
}

TEST_F(FontsOptions, HexPreviewRowsAndColourPickersKeepApart)
{
    const QList<QStringList> rows = FontsPage::hexRows("·");
    ASSERT_EQ(rows.size(), 16);
    EXPECT_EQ(rows.at(0).at(0), "0000");
    // Row 15 starts at 15 * 16 = 240, which is F0 in hex.
    EXPECT_EQ(rows.at(15).at(0), "00F0");
    EXPECT_EQ(rows.at(0).at(1), "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
    // Rows 0 and 1 cover the control codes 00 to 1F, where the mark passed in, U+00B7, stands for
    // each character. Row 2 starts at 20, the space, and row 3 at 30, the digit 0.
    EXPECT_EQ(rows.at(0).at(2), QString(16, QChar(0xB7)));
    EXPECT_EQ(rows.at(1).at(2), QString(16, QChar(0xB7)));
    EXPECT_EQ(rows.at(2).at(2).at(0), ' ');
    EXPECT_EQ(rows.at(3).at(2).at(0), '0');

    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->lHex()->topLevelItemCount(), 16);
    // While the text colour's picker is open the other two wells refuse a click, and OK and
    // Cancel only ask to close it.
    d->cTextColor()->pickingColor = true;
    QSignalSpy picked(d->cLocalEchoColor(), &SmartColorWell::ColorChange);
    // Emptied so that the count of 1 below belongs to this click on OK alone.
    factory.dialogs().clear();
    click(d->btnOK());
    ASSERT_EQ(factory.dialogs().entries().size(), 1);
    EXPECT_EQ(factory.dialogs().entries().first()["message"].toString(),
              "Please close ColorPicker window first");
    // The host still names the same dialog, so OK did not close it.
    EXPECT_EQ(window->optionsHost().optionsDialog(), d);
    d->cTextColor()->pickingColor = false;
    // The second round uses another well and Cancel, so the refusal is not tied to the text colour
    // or to OK.
    d->cBackGroundColor()->pickingColor = true;
    click(d->btnCancel());
    EXPECT_EQ(window->optionsHost().optionsDialog(), d);
    d->cBackGroundColor()->pickingColor = false;
    // With no picker marked open, the same button closes the dialog and the host forgets it.
    click(d->btnCancel());
    EXPECT_EQ(window->optionsHost().optionsDialog(), nullptr);
}
