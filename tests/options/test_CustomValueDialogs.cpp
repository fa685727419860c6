#include "DialogLog.h"
#include "Gone.h"
#include "StandInOwner.h"

#include "controls/NumberField.h"
#include "options/winBaudRate.h"
#include "options/winFontSize.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// open() returns at once where exec() would block, so the test can go on to send keys. The dialog
// must be exposed first, or focus and key events may not reach its field.
template<class Dialog>
Dialog *openOn(StandInOwner &owner, int value)
{
    auto *dialog = new Dialog(&owner, value);
    dialog->open();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    return dialog;
}

// Goes through the application's clipboard and the platform's paste shortcut, so the text takes
// the field's own paste path. Selecting all first makes it replace the prefilled number instead of
// joining it.
void paste(NumberField *field, const QString &text)
{
    QApplication::clipboard()->setText(text);
    field->selectAll();
    QTest::keySequence(field, QKeySequence::Paste);
}

// GoogleTest builds the fixture anew for each test, so the calls and messages checked at the end
// of a test come from that test alone.
class CustomValues : public ::testing::Test
{
protected:
    DialogLog dialogs;
    StandInOwner owner;
};

} // namespace

TEST_F(CustomValues, FormsOfTheTwinDialogs)
{
    QPointer<winBaudRate> baud = openOn<winBaudRate>(owner, 9600);
    EXPECT_EQ(baud->windowTitle(), "Baudrate");
    EXPECT_EQ(baud->labBaudRate()->text(), "Enter custom Baudrate:");
    EXPECT_EQ(baud->txtBaudRate()->objectName(), "txtBaudRate");
    EXPECT_EQ(baud->txtBaudRate()->MinVal, 1);
    EXPECT_EQ(baud->txtBaudRate()->MaxVal, 100000000);
    EXPECT_FALSE(baud->txtBaudRate()->AllowDecimals);
    EXPECT_GE(baud->width(), 294);
    EXPECT_GE(baud->height(), 86);
    EXPECT_TRUE(baud->btnOK()->isDefault());
    EXPECT_EQ(baud->btnCancel()->text(), "Cancel");
    EXPECT_TRUE(baud->isModal());
    EXPECT_EQ(baud->parentWidget(), owner.window.get());
    // Opens on the prefilled number, all of it selected, so a digit replaces it.
    EXPECT_EQ(baud->txtBaudRate()->text(), "9600");
    EXPECT_EQ(baud->txtBaudRate()->selectedText(), "9600");
    EXPECT_EQ(QApplication::focusWidget(), baud->txtBaudRate());
    // The baud dialog is modal, so it is closed before the font dialog has to take input.
    baud->btnCancel_Action();

    QPointer<winFontSize> font = openOn<winFontSize>(owner, 12);
    EXPECT_EQ(font->windowTitle(), "Font Size");
    EXPECT_EQ(font->labFontSize()->text(), "Enter custom Font Size:");
    EXPECT_EQ(font->txtFontSize()->MinVal, 0);
    EXPECT_EQ(font->txtFontSize()->MaxVal, 999);
    EXPECT_GE(font->width(), 253);
    EXPECT_EQ(font->txtFontSize()->selectedText(), "12");
    font->btnCancel_Action();
}

// The prefill is selected, so an accepted first key replaces it and a refused one leaves it whole:
// "0" leaves 9600 in the baud field but becomes the text of the font field, whose minimum is 0.
// Later keys are dropped one by one once they would pass the maximum: "1" and nine zeros stop at
// 100000000, and 9, 99, 999 takes no further 9.
TEST_F(CustomValues, TypingStaysWithinTheFieldsLimits)
{
    const struct
    {
        bool baud;
        int prefill;
        QList<QString> keys; // typed one after another; "BS" is Backspace
        QString text;
    } cases[] = {
        {true, 9600, {"0"}, "9600"},                  // a lone 0 is below 1
        {true, 9600, {"5", "BS"}, "5"},               // cannot be emptied
        {true, 9600, {"1", "00000000"}, "100000000"}, // the largest rate
        {true, 9600, {"1", "000000000"}, "100000000"},
        {true, 9600, {"-"}, "9600"},
        {true, 9600, {"."}, "9600"},
        {false, 12, {"0"}, "0"},
        {false, 12, {"BS"}, ""},
        {false, 12, {"144"}, "144"},
        {false, 12, {"200"}, "200"},
        {false, 12, {"999"}, "999"},
        {false, 12, {"1000"}, "100"},
        {false, 12, {"9", "999"}, "999"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys.join(' ').toStdString());
        // The two branches have different pointer types. Casting the first to the shared base lets
        // the second convert to it by itself.
        CustomValueDialog *dialog =
            c.baud ? static_cast<CustomValueDialog *>(openOn<winBaudRate>(owner, c.prefill))
                   : openOn<winFontSize>(owner, c.prefill);
        for (const QString &keys : c.keys) {
            if (keys == "BS")
                QTest::keyClick(dialog->field(), Qt::Key_Backspace);
            else
                QTest::keyClicks(dialog->field(), keys);
        }
        EXPECT_EQ(dialog->field()->text(), c.text);
        dialog->btnCancel_Action();
    }
}

TEST_F(CustomValues, OkHandsBackTheWholeNumberAndCancelMinusOne)
{
    QPointer<winBaudRate> baud = openOn<winBaudRate>(owner, 9600);
    QTest::keyClicks(baud->txtBaudRate(), "250000");
    QTest::keyClick(baud->txtBaudRate(), Qt::Key_Return); // Return presses OK
    EXPECT_EQ(owner.customBaudRate, 250000);
    EXPECT_TRUE(gone(baud));

    baud = openOn<winBaudRate>(owner, 9600);
    QTest::keyClicks(baud->txtBaudRate(), "31250");
    QTest::keyClick(baud->txtBaudRate(), Qt::Key_Escape); // Escape is Cancel, whatever was typed
    EXPECT_EQ(owner.customBaudRate, -1);
    EXPECT_TRUE(gone(baud));

    QPointer<winFontSize> font = openOn<winFontSize>(owner, 12);
    QTest::keyClicks(font->txtFontSize(), "17");
    QTest::mouseClick(font->btnOK(), Qt::LeftButton);
    EXPECT_EQ(owner.customFontSize, 17);
    font = openOn<winFontSize>(owner, 12);
    QTest::keyClick(font->txtFontSize(), Qt::Key_Backspace);
    font->btnOK_Action(); // an emptied field asks for nothing new
    EXPECT_EQ(owner.customFontSize, 0);
    font = openOn<winFontSize>(owner, 12);
    QTest::mouseClick(font->btnCancel(), Qt::LeftButton);
    EXPECT_EQ(owner.customFontSize, -1);
    // Five closings must give five entries in this order. The stored values alone would not show a
    // dialog that reported the same number twice.
    EXPECT_EQ(owner.calls,
              QStringList({"CustomBaudRate=250000", "CustomBaudRate=-1", "CustomFontSize=17",
                           "CustomFontSize=0", "CustomFontSize=-1"}));
    EXPECT_TRUE(dialogs.entries().isEmpty());
}

// A paste passes the field's filter unchecked for range: OK refuses a baud rate that is no whole
// number within the limits, and holds a font size to the largest.
TEST_F(CustomValues, PastedValuesAtOk)
{
    const struct
    {
        QString pasted;
        int stored; // 0: refused, the dialog stays open
    } rates[] = {{"57600", 57600}, {"9600.5", 0}, {"-300", 0}, {"0", 0}, {"250000000", 0}};
    for (const auto &c : rates) {
        SCOPED_TRACE(c.pasted.toStdString());
        // Put back to 0 so that a refusal can be told from an old result: without this, "9600.5"
        // would still find the 57600 of the case before it.
        owner.customBaudRate = 0;
        dialogs.clear();
        QPointer<winBaudRate> baud = openOn<winBaudRate>(owner, 9600);
        paste(baud->txtBaudRate(), c.pasted);
        // Stops the test if the field altered the paste, since the check at OK would then be tried
        // on some other text.
        ASSERT_EQ(baud->txtBaudRate()->text(), c.pasted);
        baud->btnOK_Action();
        EXPECT_EQ(owner.customBaudRate, c.stored);
        if (c.stored) {
            EXPECT_TRUE(dialogs.entries().isEmpty());
            continue;
        }
        ASSERT_EQ(dialogs.entries().size(), 1);
        EXPECT_EQ(dialogs.entries().first()["message"].toString(),
                  "The baud rate must be a whole number from 1 to 100000000.");
        EXPECT_TRUE(baud->isVisible());
        // A refused rate leaves the dialog open, so it has to be closed before the next case opens
        // its own.
        baud->btnCancel_Action();
    }
    // Font sizes are adjusted without a refusal: 5000 comes down to 999 and 12.7 loses its
    // fraction. A pasted -4 arrives as -1, the same number that Cancel reports.
    const struct
    {
        QString pasted;
        int stored;
    } sizes[] = {{"300", 300}, {"5000", 999}, {"12.7", 12}, {"-4", -1}};
    for (const auto &c : sizes) {
        QPointer<winFontSize> font = openOn<winFontSize>(owner, 12);
        paste(font->txtFontSize(), c.pasted);
        font->btnOK_Action();
        EXPECT_EQ(owner.customFontSize, c.stored) << c.pasted.toStdString();
    }
}
