/*
 * Checks how receive settings travel from the window into the options dialog when it opens, and
 * back into the window when OK is clicked. Each test prepares settings, opens the dialog, works
 * its controls and then reads the settings, and for the buffer size also the receive buffer
 * itself. The size correction is tested twice, first as a plain function and then through the
 * dialog, with the warnings read from the log that the fixture's factory keeps.
 */
#include "Gone.h"
#include "OptionsFixture.h"

#include "app/App.h"
#include "controls/HexField.h"
#include "controls/NumberField.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "options/ReceivePage.h"
#include "options/WinConnOptions.h"
#include "receive/CircularStringBuffer.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using Id = SettingId;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ReceiveOptions : public OptionsFixture
{
};

} // namespace

// Loads known values, checks that the dialog shows them, changes most of them and checks what OK
// stores. The few left alone, such as the separator, must come back unchanged.
TEST_F(ReceiveOptions, EveryPropertyRoundTrips)
{
    SettingsBinding &s = window->settings();
    window->core().settings().receive.LoopbackRXData = true;
    window->core().settings().connection.IgnoreFramingErrors = false;
    window->core().settings().connection.IgnoreBreakCondition = true;
    window->core().settings().receive.RXBufferSize = 4096;
    window->core().settings().receive.DirectRXtoTextDisplay = true;
    window->core().settings().stamps.RXDataTimeStamp = true;
    window->core().settings().stamps.RXDataTimeStampFormat = 2;
    window->core().settings().stamps.RXDataTimeStampSeparator = "\t ";
    // These three go through the settings binding by id, the others straight into the settings'
    // fields. The dialog has to show both kinds alike.
    s.setSettingValue(Id::RXDataTimeStampWaitForTerminationString, true);
    s.setSettingValue(Id::RXDataTimeStampTerminationString, QByteArray("\r\n"));
    s.setSettingValue(Id::RXDataTimeStampRetainTerminationString, true);
    window->core().settings().forwarding.ForwardTimestamps = true;
    window->core().settings().receive.PlayRXsound = true;
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->chkLoopbackRXData()->isChecked());
    EXPECT_FALSE(dialog->chkIgnoreFramingErrors()->isChecked());
    EXPECT_EQ(dialog->txtRXBuffer()->text(), "4096");
    // The stored format is a number and the popup shows its text: 2 is "Time + Milliseconds" here,
    // and choosing "Time only" below stores 1.
    EXPECT_EQ(dialog->popRXDataTimeStampFormat()->currentText(), "Time + Milliseconds");
    EXPECT_EQ(dialog->txtRXDataTimeStampSeparator()->text(), "\t ");
    // The field shows bytes as pairs of hex digits, so carriage return and line feed appear as "0D
    // 0A".
    EXPECT_EQ(dialog->txtRXDataTimeStampTerminationString()->text(), "0D 0A");
    EXPECT_TRUE(dialog->chkRXDataTimeStampWaitForTerminationString()->isChecked());
    EXPECT_TRUE(dialog->chkRXDataTimeStampRetainTerminationString()->isChecked());
    EXPECT_TRUE(dialog->chkForwardTimestamps()->isChecked());
    EXPECT_TRUE(dialog->chkPlayRXsound()->isChecked());
    dialog->txtRXBuffer()->setText("2048");
    choose(dialog->popRXDataTimeStampFormat(), "Time only");
    click(dialog->chkLoopbackRXData());
    click(dialog->chkIgnoreFramingErrors());
    click(dialog->chkIgnoreBreakCondition());
    click(dialog->chkDirectRXtoTextDisplay());
    click(dialog->chkRXDataTimeStamp());
    click(dialog->chkRXDataTimeStampRetainTerminationString());
    click(dialog->chkForwardTimestamps());
    click(dialog->chkPlayRXsound());
    // Spaces do not decide the pairs: the digits 0, D, 0, A are read in order as 0D and 0A, which
    // gives the same two bytes as before.
    dialog->txtRXDataTimeStampTerminationString()->setText("0 D0A");
    click(dialog->btnOK());
    EXPECT_FALSE(window->core().settings().receive.LoopbackRXData);
    EXPECT_TRUE(window->core().settings().connection.IgnoreFramingErrors);
    EXPECT_FALSE(window->core().settings().connection.IgnoreBreakCondition);
    EXPECT_EQ(window->core().settings().receive.RXBufferSize, 2048);
    // OK resizes the buffer as well as storing the number; the two have to agree.
    EXPECT_EQ(window->core().RXBuffer()->Size(), 2048);
    EXPECT_FALSE(window->core().settings().receive.DirectRXtoTextDisplay);
    EXPECT_FALSE(window->core().settings().stamps.RXDataTimeStamp);
    EXPECT_EQ(window->core().settings().stamps.RXDataTimeStampFormat, 1);
    // The tab and the trailing space survive, so the separator is not trimmed on its way through
    // the field.
    EXPECT_EQ(window->core().settings().stamps.RXDataTimeStampSeparator, "\t ");
    EXPECT_EQ(s.bytes(Id::RXDataTimeStampTerminationString), QByteArray("\r\n"));
    EXPECT_FALSE(s.flag(Id::RXDataTimeStampRetainTerminationString));
    EXPECT_FALSE(window->core().settings().forwarding.ForwardTimestamps);
    EXPECT_FALSE(window->core().settings().receive.PlayRXsound);
}

// The two waits cannot both be on, but both may be off. The test starts from settings that hold
// both, which the dialog has to settle when it opens: the termination string wins.
TEST_F(ReceiveOptions, TheTwoWaitsExcludeEachOther)
{
    SettingsBinding &s = window->settings();
    s.setSettingValue(Id::RXDataTimeStampWaitForEOL, true);
    s.setSettingValue(Id::RXDataTimeStampWaitForTerminationString, true);
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    QCheckBox *eol = dialog->chkRXDataTimeStampWaitForEOL();
    QCheckBox *term = dialog->chkRXDataTimeStampWaitForTerminationString();
    EXPECT_FALSE(eol->isChecked());
    EXPECT_TRUE(term->isChecked());
    click(eol);
    EXPECT_TRUE(eol->isChecked());
    EXPECT_FALSE(term->isChecked());
    // A second click switches the box off without bringing the other one back, unlike a pair of
    // radio buttons.
    click(eol);
    EXPECT_FALSE(eol->isChecked());
    EXPECT_FALSE(term->isChecked());
    click(term);
    click(dialog->btnOK());
    // This was stored as true at the start, so OK writes the settled pair back and not just the
    // box that was clicked.
    EXPECT_FALSE(s.flag(Id::RXDataTimeStampWaitForEOL));
    EXPECT_TRUE(s.flag(Id::RXDataTimeStampWaitForTerminationString));
}

TEST_F(ReceiveOptions, BufferSizeIsCorrectedWithItsWarning)
{
    const QString larger = "The size of the receive buffer must be larger than zero.";
    const QString maximum =
        "The size of the receive buffer must not exceed the maximum of 2,147,483,647.";
    // The text is cut to a whole number before it is judged: "0.5" becomes 0 and is raised to 1
    // with a warning, while "12.7" becomes 12 without one. Empty text counts as too small.
    // 2147483647 itself is allowed, and one more is brought back to it with the other warning.
    const struct
    {
        QString text;
        qint64 size;
        QString warning;
    } cases[] = {{"", 1, larger},
                 {"0", 1, larger},
                 {"-7", 1, larger},
                 {"0.5", 1, larger},
                 {"12.7", 12, ""},
                 {"2147483647", 2147483647, ""},
                 {"2147483648", 2147483647, maximum},
                 {"9999999999999", 2147483647, maximum}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The log gathers entries across calls, so it is emptied for each case; otherwise the
        // count below would include earlier warnings.
        factory.dialogs().clear();
        // The limit is passed as a double, which holds 2147483647 exactly, so the comparison at
        // the boundary is not blurred by rounding.
        EXPECT_EQ(::ReceivePage::bufferSize(c.text, 2147483647.0), c.size);
        const QList<QJsonObject> shown = factory.dialogs().entries();
        ASSERT_EQ(shown.size(), c.warning.isEmpty() ? 0 : 1);
        if (!shown.isEmpty()) {
            EXPECT_EQ(shown.first()["title"].toString(), "Brenvale - Warning");
            EXPECT_EQ(shown.first()["message"].toString(), c.warning);
            EXPECT_EQ(shown.first()["explanation"].toString(), "Please select a different size.");
        }
    }
    // Through the dialog: a pasted negative size gives 1 after the warning, and OK still closes.
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    QPointer<WinConnOptions> guard(dialog);
    factory.dialogs().clear();
    QApplication::clipboard()->setText("-300");
    dialog->txtRXBuffer()->selectAll();
    // Pasting takes the way of user input, which setText would bypass. The field accepts the minus
    // sign, so the correction is left to OK.
    QTest::keySequence(dialog->txtRXBuffer(), QKeySequence::Paste);
    EXPECT_EQ(dialog->txtRXBuffer()->text(), "-300");
    click(dialog->btnOK());
    EXPECT_EQ(window->core().settings().receive.RXBufferSize, 1);
    EXPECT_EQ(window->core().RXBuffer()->Size(), 1);
    // One entry exactly: the size is corrected once on the way out, and the user is not warned
    // twice.
    EXPECT_EQ(factory.dialogs().entries().size(), 1);
    EXPECT_TRUE(gone(guard));
}

// Tab normally moves the focus to the next control. In this field it must enter a tab character
// and leave the focus where it is, so that the ">" typed next lands behind it.
TEST_F(ReceiveOptions, TabTypesIntoTheSeparator)
{
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    QLineEdit *separator = dialog->txtRXDataTimeStampSeparator();
    separator->setFocus();
    separator->clear();
    QTest::keyClick(separator, Qt::Key_Tab);
    QTest::keyClicks(separator, ">");
    EXPECT_EQ(separator->text(), "\t>");
    click(dialog->btnOK());
    EXPECT_EQ(window->core().settings().stamps.RXDataTimeStampSeparator, "\t>");
}
