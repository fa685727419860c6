/*
 * Covers the frame of the connection options dialog rather than the settings on its pages: title,
 * fixed size, page list, order of filling and applying, and the ways it closes. A test opens the
 * dialog from a terminal window, acts on it with clicks, keys or direct calls, and then reads the
 * dialog again or what the window kept. State that outlives a dialog sits in the window, as its
 * settings and its dialog memory, so several tests open a second dialog to see what was carried
 * over. A dialog pointer is of no use after OK or Cancel, which is why each reopening assigns it
 * anew.
 */
#include "Gone.h"
#include "OptionsFixture.h"

#include "app/App.h"
#include "connection/DataConnection.h"
#include "controls/NumberField.h"
#include "core/TerminalCore.h"
#include "options/WinConnOptions.h"
#include "terminal/toolbar/BetterToolbarButton.h"
#include "terminal/window/WindowOptionsHost.h"
#include "terminal/window/WindowToolbar.h"
#include "terminal/window/winTerm.h"

#include "controls/HexField.h"
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

// Reads the rows from top to bottom, so comparing the result with a list checks their order as
// well as their texts.
QStringList pageRows(WinConnOptions *dialog)
{
    QStringList rows;
    for (int i = 0; i < dialog->lbPages()->topLevelItemCount(); ++i)
        rows << dialog->lbPages()->topLevelItem(i)->text(0);
    return rows;
}

// Asks all twelve pages, including the one that may have no row in the list. A result of {7}
// therefore says both that page 7 is shown and that the eleven others are hidden.
QList<int> visiblePages(WinConnOptions *dialog)
{
    QList<int> shown;
    for (int n = 0; n < 12; ++n) {
        if (dialog->cvSettings(n)->isVisible())
            shown << n;
    }
    return shown;
}

// Adds page selection by a real mouse click, and a teardown that takes back the keyboard query a
// test may have set.
class OptionsFrame : public OptionsFixture
{
protected:
    void TearDown() override
    {
        // The query is set on App and not on a window, so without this reset the Alt key reported
        // by the expert mode test would reach the tests that run after it.
        App::setKeyboardModifiersQuery({});
        OptionsFixture::TearDown();
    }
    void selectPage(WinConnOptions *dialog, int row)
    {
        // visualItemRect gives viewport coordinates, so the click has to go to the viewport and
        // not to the list itself. The row must exist.
        QTreeWidget *list = dialog->lbPages();
        click(list->viewport(), list->visualItemRect(list->topLevelItem(row)).center());
    }
};

// A row's place here is also its page number: "Serial Port" is 0, "Macros" 7 and "Miscellaneous"
// 10. Page 11, "Advanced", is left out because its row is there in expert mode alone.
const QStringList Pages{"Serial Port",  "Terminal", "Data Handling", "Receive",
                        "File Capture", "Transmit", "Forwarding",    "Macros",
                        "Fonts",        "Toolbar",  "Miscellaneous"};

} // namespace

TEST_F(OptionsFrame, TitleSizeAndPageList)
{
    // The asterisks go and the ends are trimmed, but inner spaces stay: "Modem * settings" loses
    // its asterisk and keeps the two spaces that stood around it.
    window->setWindowTitle(" *Modem * settings * ");
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Connection Options (Modem  settings)");
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->parentWidget(), window);
    // expandedTo takes the larger value in each direction, so a size hint of 520 x 500 would give
    // 520 x 540.
    EXPECT_EQ(dialog->size(), QSize(510, 540).expandedTo(dialog->minimumSizeHint()));
    EXPECT_EQ(dialog->minimumSize(), dialog->size());
    EXPECT_EQ(dialog->maximumSize(), dialog->size());
    EXPECT_EQ(pageRows(dialog), Pages);
    EXPECT_EQ(visiblePages(dialog), QList<int>{0});
    EXPECT_EQ(window->optionsHost().optionsDialog(), dialog);
    EXPECT_TRUE(dialog->btnOK()->isDefault());
}

// Visits the pages one after the other and measures each against the size the dialog had when it
// opened.
TEST_F(OptionsFrame, TheSizeIsFixedAndEveryPageFitsIt)
{
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    const QSize opened = dialog->size();
    EXPECT_LE(opened.width(), 530); // the design's 510 x 540, or a little more for wide fonts
    EXPECT_LE(opened.height(), 590);
    // Neither a drag on the edge nor showing another page changes it.
    dialog->resize(opened * 3 / 2);
    EXPECT_EQ(dialog->size(), opened);
    for (int n = 0; n < 12; ++n) {
        QWidget *page = dialog->cvSettings(n);
        // Without expert mode there are eleven rows, so the last pass, n = 11, keeps row 10
        // current and measures page 11 while it has no row of its own.
        dialog->lbPages()->setCurrentItem(dialog->lbPages()->topLevelItem(qMin(n, 10)));
        // Lets pending layout and resize events run first; measured earlier, the sizes could still
        // be those from before the page change.
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog->size(), opened) << n;
        // No control of a page is cut off: each page has at least the room it asks for.
        EXPECT_GE(page->width(), page->minimumSizeHint().width()) << n;
        EXPECT_GE(page->height(), page->minimumSizeHint().height()) << n;
        EXPECT_LE(page->geometry().bottom(), dialog->btnOK()->geometry().top()) << n;
    }
    EXPECT_TRUE(dialog->btnOK()->isVisible());
    EXPECT_LE(dialog->btnOK()->geometry().bottom(), opened.height());
}

// Expert mode lasts for one dialog: the flag rises on opening with Alt held, and has fallen again
// after Cancel.
TEST_F(OptionsFrame, ExpertModeAddsAdvancedForOneOpening)
{
    // Has to be set before the dialog opens, since the opening is what takes the modifier into
    // account. No key is really held down.
    App::setKeyboardModifiersQuery([] { return Qt::KeyboardModifiers(Qt::AltModifier); });
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(window->core().flags().ExpertMode);
    EXPECT_EQ(pageRows(dialog), Pages + QStringList{"Advanced"});
    EXPECT_EQ(dialog->GetPageIndex("Advanced"), 11);
    selectPage(dialog, 11);
    EXPECT_EQ(visiblePages(dialog), QList<int>{11});
    dialog->btnCancel_Action();
    EXPECT_FALSE(window->core().flags().ExpertMode);
    // The memory keeps 11 although the next dialog may have no such row. The second half of the
    // test shows that such a number leads to page 0.
    EXPECT_EQ(window->dialogMemory().LastPrefTab(), 11);

    // The next opening without the key has no such row and starts on the first page.
    App::setKeyboardModifiersQuery({});
    dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(pageRows(dialog), Pages);
    EXPECT_EQ(dialog->GetPageIndex("Advanced"), -1);
    // The lookup ignores case, so "fonts" finds "Fonts" at 8. A text without a row gives -1, and
    // so does an empty one.
    EXPECT_EQ(dialog->GetPageIndex("fonts"), 8);
    EXPECT_EQ(dialog->GetPageIndex(""), -1);
    EXPECT_EQ(visiblePages(dialog), QList<int>{0});
    dialog->btnCancel_Action();
}

// Page 7 is remembered through a close by Escape, and a second window still starts on page 0
// because the memory belongs to each window.
TEST_F(OptionsFrame, PageShownIsRememberedPerWindow)
{
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    selectPage(dialog, 7);
    EXPECT_EQ(dialog->CurrentCanvas, 7);
    EXPECT_EQ(visiblePages(dialog), QList<int>{7});
    // A click below the last row clears the selection; the page stays.
    QTreeWidget *list = dialog->lbPages();
    // Clearing the selection must not be taken for a choice of another page, or the dialog would
    // be left with no page shown.
    list->clearSelection();
    EXPECT_EQ(visiblePages(dialog), QList<int>{7});
    EXPECT_EQ(dialog->CurrentCanvas, 7);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(window->optionsHost().optionsDialog(), nullptr);
    EXPECT_EQ(window->dialogMemory().LastPrefTab(), 7);
    dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(visiblePages(dialog), QList<int>{7});
    EXPECT_EQ(dialog->lbPages()->currentItem()->text(0), "Macros");
    dialog->btnCancel_Action();

    // The dialog is looked up among the children of the second window, so the first window's
    // dialog cannot be found by mistake.
    winTerm *other = factory.open();
    other->DoOptions(false);
    auto *second = other->findChild<WinConnOptions *>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(visiblePages(second), QList<int>{0});
    second->btnCancel_Action();
}

TEST_F(OptionsFrame, FillAndApplyGoThroughThePagesInOneOrder)
{
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    // Not the order of the list: page 6 comes before 4, and 11 before 5. Page 11 takes part
    // although this dialog has no "Advanced" row.
    const QList<int> order{0, 1, 2, 3, 6, 4, 11, 5, 7, 8, 9, 10};
    // Turns the recorded signals into page numbers in the order they were sent, taking the first
    // argument of each.
    const auto calls = [](const QSignalSpy &spy) {
        QList<int> pages;
        for (const QList<QVariant> &call : spy)
            pages << call.first().toInt();
        return pages;
    };
    QSignalSpy filled(dialog, &WinConnOptions::pageFilled);
    dialog->SetGUI(); // the filling the dialog did as it opened, once more under the spy
    EXPECT_EQ(calls(filled), order);
    EXPECT_FALSE(dialog->GUISet);
    QSignalSpy applied(dialog, &WinConnOptions::pageApplied);
    click(dialog->btnOK());
    EXPECT_EQ(calls(applied), order);
}

TEST_F(OptionsFrame, CancelWritesNothingBack)
{
    window->core().flow().LocalEchoIsActive = false;
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    // Taken after the opening, so the comparison below covers what happens from here to Cancel and
    // not anything the opening itself may do.
    const QString before = window->RetrieveSettings(true, false);
    dialog->chkFlowControl(0)->setChecked(true);
    dialog->chkEcho()->setChecked(true);
    dialog->txtRXBuffer()->setText("77");
    dialog->chkBell()->setChecked(true);
    dialog->radioMode(1)->setChecked(true);
    click(dialog->btnCancel());
    EXPECT_EQ(window->RetrieveSettings(true, false), before);
    EXPECT_EQ(window->optionsHost().optionsDialog(), nullptr);
}

TEST_F(OptionsFrame, ReturnPressesOkAndEscapeCancelInTheFields)
{
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    // The QPointer turns null when the dialog is destroyed, so it can still be asked after the key
    // press, when the plain pointer may dangle.
    QPointer<WinConnOptions> guard(dialog);
    dialog->txtNoOfSpaces()->setText("7");
    // Return is pressed in a different field from the one edited, and the 7 is stored all the
    // same: the key confirms the whole dialog, not one field.
    QTest::keyClick(dialog->txtRXBuffer(), Qt::Key_Return);
    EXPECT_EQ(window->core().settings().transmit.TABSpaces, 7);
    EXPECT_TRUE(gone(guard));

    dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    guard = dialog;
    dialog->txtNoOfSpaces()->setText("9");
    QTest::keyClick(dialog->txtCustomSequence(), Qt::Key_Escape);
    // Still the 7 from the first half; the 9 typed before Escape was dropped.
    EXPECT_EQ(window->core().settings().transmit.TABSpaces, 7);
    EXPECT_TRUE(gone(guard));
}

TEST_F(OptionsFrame, ClosingResetsTheToolbarTips)
{
    ASSERT_FALSE(window->toolbar().toolBarButtons().isEmpty());
    window->core().settings().toolbar.ShowToolbarButtonLabels = false;
    BetterToolbarButton *button = window->toolbar().toolBarButtons().first();
    // A foreign text makes the reset visible. Closing by Cancel is enough to bring the button's
    // Label back as its tip.
    button->setToolTip(QStringLiteral("something else"));
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    dialog->btnCancel_Action();
    EXPECT_EQ(button->toolTip(), button->Label);
}

// The port name goes straight into the settings and the dialog is confirmed untouched, so the type
// must follow from the name alone. The cases run TCP, TCP, Null, Serial, which makes the last two
// start from a different type than they expect.
TEST_F(OptionsFrame, OkSetsTheConnectionTypeFromThePort)
{
    const struct
    {
        QString port;
        DataConnection::ConnectionTypes type;
    } cases[] = {{"TCP:127.0.0.1:2323", DataConnection::TCP},
                 {"TCPSERVER:5000", DataConnection::TCP},
                 {"NULL", DataConnection::Null},
                 {"ttyS7", DataConnection::Serial}};
    // The serial case needs ttyS7 among the known ports; the other three names do not refer to a
    // device.
    setPorts({PortObject(device("ttyS7"))});
    for (const auto &c : cases) {
        window->core().settings().connection.PortName = c.port;
        WinConnOptions *dialog = openOptions();
        ASSERT_NE(dialog, nullptr);
        click(dialog->btnOK());
        EXPECT_EQ(window->core().settings().connection.PortName, c.port);
        EXPECT_EQ(window->tPort()->ConnectionType(), c.type) << c.port.toStdString();
    }
}

TEST_F(OptionsFrame, KeptOnTopWindowGetsAFloatingDialog)
{
    window->core().settings().frame.KeepOnTop = true;
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    dialog->btnCancel_Action();
    // The flag is taken from the setting at each opening, so the new dialog no longer floats.
    window->core().settings().frame.KeepOnTop = false;
    dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(OptionsFrame, FontSettingsOpensOnTheFontsPageAndOneDialogPerWindow)
{
    window->ShowFontSettings();
    auto *dialog = window->findChild<WinConnOptions *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->CurrentCanvas, 8);
    window->DoOptions(false); // a second opening brings the same dialog forward
    EXPECT_EQ(window->findChildren<WinConnOptions *>().size(), 1);
    // Topics are found by page number and need not match the row's text: page 2 is listed as "Data
    // Handling". Pages 6 and 11 give an empty topic.
    EXPECT_EQ(WinConnOptions::helpTopic(0), "SerialPort");
    EXPECT_EQ(WinConnOptions::helpTopic(2), "SpecialCharacterHandling");
    EXPECT_EQ(WinConnOptions::helpTopic(6), "");
    EXPECT_EQ(WinConnOptions::helpTopic(7), "Macros");
    EXPECT_EQ(WinConnOptions::helpTopic(11), "");
}
