/*
 * Checks the serial port page of the options dialog: the popups for port and rate, the small
 * dialogs some of their rows open, the line settings, the flow controls, the rescan and the port
 * information menu. The window's settings fill the controls on opening, a change by the user
 * raises PortSettingsChanged, and OK writes the choices back. Most tests feed in described
 * devices, so no hardware is needed. The last one connects to a pseudo terminal and reads the
 * speed from the device itself, to see when OK touches an open port.
 */
#include "OptionsFixture.h"
#include "PtyPair.h"

#include "app/App.h"
#include "connection/PortObject.h"
#include "controls/NewBevelButton.h"
#include "controls/NumberField.h"
#include "core/TerminalCore.h"
#include "options/OptionsForm.h"
#include "options/WinConnOptions.h"
#include "options/winBaudRate.h"
#include "options/winCustomPort.h"
#include "options/winTCPconfig.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/winTerm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>

#include "platform/SerialLines.h"

namespace {

// Adds helpers that read popup rows, menu entries and nested dialogs, and a setup that makes the
// window's rate list take in a custom rate.
class SerialPortOptions : public OptionsFixture
{
protected:
    void SetUp() override
    {
        OptionsFixture::SetUp();
        // The window's rate list gains its custom rate when it is rebuilt.
        QObject::connect(window, &winTerm::handlerCalled, window, [this](const QString &name) {
            // Runs when the window reports the handler "GetBaudRates". A custom rate of 0 counts
            // as none, and the contains test keeps repeated rebuilds from adding the same rate
            // twice.
            if (name == QLatin1String("GetBaudRates") && window->core().link().CustomBaudrate > 0 &&
                !window->core().link().BaudRates.contains(window->core().link().CustomBaudrate)) {
                window->core().link().BaudRates.append(window->core().link().CustomBaudrate);
                // The rate was appended at the end; sorting moves it to its place by value, where
                // the custom rate test looks for it.
                std::sort(window->core().link().BaudRates.begin(),
                          window->core().link().BaudRates.end());
            }
        });
    }

    static QStringList rows(QComboBox *popup) { return OptionsForm::rows(popup); }
    // Gives the texts of the port information menu as it stands now. No menu and an empty menu
    // both give an empty list.
    static QStringList menuItems(WinConnOptions *dialog)
    {
        QStringList items;
        if (QMenu *menu = dialog->BevelPortInfo()->Menu())
            for (QAction *action : menu->actions())
                items << action->text();
        return items;
    }
    // Finds the dialog that a popup row has opened, as a child of the options dialog. The check is
    // an EXPECT because ASSERT macros need a function that returns void, so after a failure the
    // caller still receives the null pointer.
    template<class Dialog>
    static Dialog *sheetOf(WinConnOptions *dialog)
    {
        auto *sheet = dialog->findChild<Dialog *>();
        EXPECT_NE(sheet, nullptr);
        return sheet;
    }
};

// Marks the separator rows in the expected port lists. The rate popup is different: its separator
// has the text "-".
const QString Sep;

} // namespace

// Starts without any port, then adds two ports and a custom path. Scanned ports come first, the
// custom path follows them, and the fixed entries close the list.
TEST_F(SerialPortOptions, PortRowsWithoutAndWithPorts)
{
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(rows(dialog->PopPort()),
              QStringList({"Custom...", Sep, "TCP Connection...", Sep, "NULL Device"}));
    EXPECT_EQ(dialog->PopPort()->currentText(), "NULL Device");
    EXPECT_TRUE(menuItems(dialog).isEmpty()); // no serial port: the button keeps its empty menu
    dialog->btnCancel_Action();

    setPorts(
        {PortObject(device("ttyUSB0", "FTDI", "FT232R USB UART")), PortObject(device("ttyS0"))});
    // The window's port is the second of the two, so the dialog must find its row by name and end
    // up at index 1.
    window->core().settings().connection.PortName = "ttyS0";
    window->core().link().CustomPortName = "/dev/pts/9";
    dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(rows(dialog->PopPort()),
              QStringList({"ttyUSB0 (FTDI)", "ttyS0", "/dev/pts/9", "Custom...", Sep,
                           "TCP Connection...", Sep, "NULL Device"}));
    EXPECT_EQ(dialog->PopPort()->currentIndex(), 1);
    // ttyS0 was described by its name alone, so the menu has just the two driver entries, without
    // a manufacturer or a description.
    EXPECT_EQ(menuItems(dialog),
              QStringList({"Input Driver Name: /dev/ttyS0", "Output Driver Name: /dev/ttyS0"}));
    // The menu is made anew for the chosen port, so the entries change with the choice and before
    // any OK.
    choose(dialog->PopPort(), "ttyUSB0 (FTDI)");
    EXPECT_EQ(menuItems(dialog).last(), "Manufacturer: FTDI");
    EXPECT_TRUE(menuItems(dialog).contains("Description: FT232R USB UART"));
    choose(dialog->PopPort(), "NULL Device");
    // With ports present but none of them chosen, the menu says so in one entry. That differs from
    // the empty menu seen above, when there was no port at all.
    EXPECT_EQ(menuItems(dialog), QStringList{"Serial Port information unavailable"});
    click(dialog->btnOK());
    // The row's text and the stored name differ: "NULL Device" is shown, "NULL" is stored.
    EXPECT_EQ(window->core().settings().connection.PortName, "NULL");

    window->core().settings().connection.PortName = "ttyS0";
    dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    choose(dialog->PopPort(), "ttyUSB0 (FTDI)");
    click(dialog->btnOK());
    EXPECT_EQ(window->core().settings().connection.PortName,
              "ttyUSB0"); // the name without its description
}

// With no row for the window's port nothing is chosen, and OK must then leave the port name alone.
// LostPort stays set as well, since the user has picked no other port.
TEST_F(SerialPortOptions, APortThatNoRowShowsIsKept)
{
    window->core().settings().connection.PortName = "ttyGone";
    window->core().link().LostPort = true;
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->PopPort()->currentIndex(), -1);
    click(dialog->btnOK());
    EXPECT_EQ(window->core().settings().connection.PortName, "ttyGone");
    EXPECT_TRUE(window->core().link().LostPort);
}

// Follows an endpoint from its small dialog into the popup and on into the settings, then cancels
// that dialog once with and once without an endpoint already stored in the window.
TEST_F(SerialPortOptions, TcpEndpointThroughItsDialog)
{
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    choose(dialog->PopPort(), "TCP Connection...");
    winTCPconfig *tcp = sheetOf<winTCPconfig>(dialog);
    ASSERT_NE(tcp, nullptr);
    EXPECT_EQ(tcp->windowTitle(), "TCP Configuration");
    tcp->txtIP()->setText("10.0.0.5");
    tcp->txtPort()->setText("23");
    click(tcp->btnOK());
    // The new endpoint gets a row of its own just above "TCP Connection...", and that row is
    // chosen, so the entry that opened the dialog does not stay selected.
    EXPECT_EQ(rows(dialog->PopPort()), QStringList({"Custom...", Sep, "TCP:10.0.0.5:23",
                                                    "TCP Connection...", Sep, "NULL Device"}));
    EXPECT_EQ(dialog->PopPort()->currentText(), "TCP:10.0.0.5:23");
    EXPECT_TRUE(dialog->PortSettingsChanged);
    click(dialog->btnOK());
    EXPECT_EQ(window->core().settings().connection.PortName, "TCP:10.0.0.5:23");

    // Cancelled, the choice falls back to the window's own endpoint.
    dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->PopPort()->currentText(), "TCP:10.0.0.5:23");
    // Moves the choice away first. Otherwise the endpoint would be selected before Cancel too, and
    // the fallback could not be told from no change.
    choose(dialog->PopPort(), "NULL Device");
    choose(dialog->PopPort(), "TCP Connection...");
    tcp = sheetOf<winTCPconfig>(dialog);
    ASSERT_NE(tcp, nullptr);
    // The fields are filled from the window's stored endpoint, even though "NULL Device" was the
    // choice a moment ago.
    EXPECT_EQ(tcp->txtIP()->text(), "10.0.0.5");
    click(tcp->btnCancel());
    EXPECT_EQ(dialog->PopPort()->currentText(), "TCP:10.0.0.5:23");
    dialog->btnCancel_Action();

    // Without an endpoint of the window's own, a cancelled entry leaves nothing chosen.
    window->core().settings().connection.PortName = "NULL";
    dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    choose(dialog->PopPort(), "TCP Connection...");
    click(sheetOf<winTCPconfig>(dialog)->btnCancel());
    // Nothing chosen is again the state in which OK keeps the stored name, here "NULL".
    EXPECT_EQ(dialog->PopPort()->currentIndex(), -1);
    click(dialog->btnOK());
    EXPECT_EQ(window->core().settings().connection.PortName, "NULL");
}

TEST_F(SerialPortOptions, CustomPathThroughItsDialog)
{
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    choose(dialog->PopPort(), "Custom...");
    winCustomPort *custom = sheetOf<winCustomPort>(dialog);
    ASSERT_NE(custom, nullptr);
    // The blanks on both sides are trimmed, so row and setting hold "/dev/pts/42". Return in the
    // field confirms the small dialog and leaves the options dialog open.
    custom->txtPort()->setText("  /dev/pts/42 ");
    QTest::keyClick(custom->txtPort(), Qt::Key_Return);
    EXPECT_EQ(rows(dialog->PopPort()).first(2), QStringList({"/dev/pts/42", "Custom..."}));
    EXPECT_EQ(dialog->PopPort()->currentText(), "/dev/pts/42");
    EXPECT_EQ(window->core().link().CustomPortName,
              ""); // the window's own stays until OK uses the row
    click(dialog->btnOK());
    EXPECT_EQ(window->core().settings().connection.PortName, "/dev/pts/42");

    // Cancelled, the window's port becomes the custom row.
    window->core().settings().connection.PortName = "NULL";
    dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    choose(dialog->PopPort(), "Custom...");
    click(sheetOf<winCustomPort>(dialog)->btnCancel());
    // The row takes the stored name, "NULL", as it is; it is not the "NULL Device" entry further
    // down.
    EXPECT_EQ(rows(dialog->PopPort()).first(2), QStringList({"NULL", "Custom..."}));
    EXPECT_EQ(dialog->PopPort()->currentIndex(), 0);
    dialog->btnCancel_Action();
}

// Each popup is checked in both directions: from the stored number to the text shown, and from the
// chosen text to the number stored.
TEST_F(SerialPortOptions, LineSettingsRoundTrip)
{
    window->core().settings().connection.BaudRate = 57600;
    // The stored values are row numbers, not the quantities themselves. Data bits 2 shows "7" and
    // 3 shows "8", parity 1 is "Odd" and 2 is "Even", and stop bits 1 is "1.5" and 2 is "2".
    window->core().settings().connection.DataBits = 2;
    window->core().settings().connection.Parity = 2;
    window->core().settings().connection.StopBits = 2;
    window->core().settings().connection.DTRDefaultState = false;
    window->core().settings().connection.RTSDefaultState = true;
    window->core().settings().connection.UseSoftwareSupportedFlowControl = false;
    window->core().settings().connection.BlockKeystrokesWhileFlowHalted = true;
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->PopBaudrate()->currentText(), "57600");
    EXPECT_EQ(dialog->BaudRate, 57600);
    EXPECT_EQ(dialog->PopDataBits()->currentText(), "7");
    EXPECT_EQ(dialog->PopParity()->currentText(), "Even");
    EXPECT_EQ(dialog->PopStopBits()->currentText(), "2");
    // Button 0 of each pair stands for true and button 1 for false, so a false DTR default checks
    // button 1 and a true RTS default checks button 0.
    EXPECT_TRUE(dialog->radioDTR(1)->isChecked());
    EXPECT_TRUE(dialog->radioRTS(0)->isChecked());
    EXPECT_FALSE(dialog->chkUseSoftwareSupportedFlowControl()->isChecked());
    EXPECT_TRUE(dialog->chkBlockKeystrokesWhileFlowHalted()->isChecked());
    EXPECT_FALSE(dialog->PortSettingsChanged); // the filling is no change of the user's

    choose(dialog->PopBaudrate(), "115200");
    choose(dialog->PopDataBits(), "8");
    choose(dialog->PopParity(), "Odd");
    choose(dialog->PopStopBits(), "1.5");
    click(dialog->radioDTR(0));
    click(dialog->radioRTS(1));
    click(dialog->chkUseSoftwareSupportedFlowControl());
    click(dialog->chkBlockKeystrokesWhileFlowHalted());
    EXPECT_TRUE(dialog->PortSettingsChanged);
    click(dialog->btnOK());
    EXPECT_EQ(window->core().settings().connection.BaudRate, 115200);
    EXPECT_EQ(window->core().settings().connection.DataBits, 3);
    EXPECT_EQ(window->core().settings().connection.Parity, 1);
    EXPECT_EQ(window->core().settings().connection.StopBits, 1);
    EXPECT_TRUE(window->core().settings().connection.DTRDefaultState);
    EXPECT_FALSE(window->core().settings().connection.RTSDefaultState);
    EXPECT_TRUE(window->core().settings().connection.UseSoftwareSupportedFlowControl);
    EXPECT_FALSE(window->core().settings().connection.BlockKeystrokesWhileFlowHalted);

    // Space parity and no stop bit have no rows: the form's first rows stand and are stored.
    window->core().settings().connection.Parity = 4;
    window->core().settings().connection.StopBits = -1;
    dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->PopParity()->currentText(), "None");
    EXPECT_EQ(dialog->PopStopBits()->currentText(), "1");
    click(dialog->btnOK());
    // Opening the dialog and confirming it untouched is enough to turn the stored 4 and -1 into 0.
    EXPECT_EQ(window->core().settings().connection.Parity, 0);
    EXPECT_EQ(window->core().settings().connection.StopBits, 0);
}

// XON excludes the two hardware controls, while CTS and DTR may be on together. First come stored
// combinations, including ones that conflict, and then clicks.
TEST_F(SerialPortOptions, FlowControlsExcludeEachOther)
{
    // Where XON is stored with CTS or DTR, XON alone is shown. The third case has CTS and DTR
    // without XON, and both stay.
    const struct
    {
        bool cts, dtr, xon;
        bool shownCts, shownDtr, shownXon;
    } stored[] = {{true, false, true, false, false, true},
                  {false, true, true, false, false, true},
                  {true, true, false, true, true, false},
                  {false, false, true, false, false, true}};
    for (const auto &c : stored) {
        window->core().settings().connection.FlowControlCTS = c.cts;
        window->core().settings().connection.FlowControlDTR = c.dtr;
        window->core().settings().connection.FlowControlXON = c.xon;
        WinConnOptions *dialog = openOptions();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->chkFlowControl(0)->isChecked(), c.shownCts);
        EXPECT_EQ(dialog->chkFlowControl(1)->isChecked(), c.shownDtr);
        EXPECT_EQ(dialog->chkFlowControl(2)->isChecked(), c.shownXon);
        click(dialog->btnOK());
        // OK stores what was shown, so a conflicting combination is gone from the settings after
        // one pass.
        EXPECT_EQ(window->core().settings().connection.FlowControlCTS, c.shownCts);
        EXPECT_EQ(window->core().settings().connection.FlowControlDTR, c.shownDtr);
        EXPECT_EQ(window->core().settings().connection.FlowControlXON, c.shownXon);
    }
    // Both hardware controls start on, so the single click on XON has two boxes to clear.
    window->core().settings().connection.FlowControlCTS =
        window->core().settings().connection.FlowControlDTR = true;
    window->core().settings().connection.FlowControlXON = false;
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    click(dialog->chkFlowControl(2));
    EXPECT_FALSE(dialog->chkFlowControl(0)->isChecked());
    EXPECT_FALSE(dialog->chkFlowControl(1)->isChecked());
    // Clicking DTR clears XON again but does not restore CTS, which was on before: the earlier
    // state is not remembered.
    click(dialog->chkFlowControl(1));
    EXPECT_FALSE(dialog->chkFlowControl(2)->isChecked());
    EXPECT_FALSE(dialog->chkFlowControl(0)->isChecked());
    EXPECT_TRUE(dialog->PortSettingsChanged);
    dialog->btnCancel_Action();
}

// Takes a rate through its small dialog: it joins the list, is chosen, survives a cancelled second
// visit and is stored by OK.
TEST_F(SerialPortOptions, CustomBaudRate)
{
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    QComboBox *popup = dialog->PopBaudrate();
    QStringList expected;
    for (int rate : rates)
        expected << QString::number(rate);
    EXPECT_EQ(rows(popup), expected + QStringList({"-", "Custom..."}));
    // The "-" row cannot be chosen.
    auto *model = qobject_cast<QStandardItemModel *>(popup->model());
    ASSERT_NE(model, nullptr);
    // The row is disabled in the popup's model, which is why the choice below has no effect and
    // 9600 stays.
    EXPECT_FALSE(model->item(popup->findText("-"))->isEnabled());
    choose(popup, "-");
    EXPECT_EQ(popup->currentText(), "9600");

    choose(popup, "Custom...");
    winBaudRate *custom = sheetOf<winBaudRate>(dialog);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->txtBaudRate()->text(), "9600"); // the rate chosen so far
    // The typed digits have to replace the 9600 and not follow it, so the field's text must be
    // selected when the dialog opens.
    QTest::keyClicks(custom->txtBaudRate(), "31250");
    click(custom->btnOK());
    // Unlike the custom port path, the custom rate reaches the window as soon as the small dialog
    // is confirmed, before OK in the options dialog.
    EXPECT_EQ(window->core().link().CustomBaudrate, 31250);
    // Rows 10 to 12 show the rate sorted in behind 28800. It gets there through the handler
    // installed in SetUp.
    EXPECT_EQ(rows(popup).mid(10, 3), QStringList({"19200", "28800", "31250"}));
    EXPECT_EQ(popup->currentText(), "31250");
    EXPECT_EQ(dialog->BaudRate, 31250);

    choose(popup, "Custom...");
    custom = sheetOf<winBaudRate>(dialog);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->txtBaudRate()->text(), "31250");
    click(custom->btnCancel());
    // Cancel returns to the rate chosen before, so the popup does not stay on "Custom...".
    EXPECT_EQ(popup->currentText(), "31250");
    click(dialog->btnOK());
    EXPECT_EQ(window->core().settings().connection.BaudRate, 31250);
}

TEST_F(SerialPortOptions, RescanKeepsTheChoiceByName)
{
    // A rescan asks the system again, so the devices are placed there and read in once, instead of
    // being handed over as a finished port list.
    setSystemDevices({device("ttyUSB0"), device("ttyUSB1")});
    factory.app().GetSerialPorts(false, false);
    window->core().settings().connection.PortName = "ttyUSB1";
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->PopPort()->currentText(), "ttyUSB1");
    // A port appears before the chosen one: the choice stays on ttyUSB1, not on its old place.
    setSystemDevices({device("ttyACM0"), device("ttyUSB0"), device("ttyUSB1")});
    click(dialog->btnRescan());
    // ttyUSB1 has moved from row 1 to row 2; keeping the row number would have chosen ttyUSB0.
    EXPECT_EQ(rows(dialog->PopPort()).first(3), QStringList({"ttyACM0", "ttyUSB0", "ttyUSB1"}));
    EXPECT_EQ(dialog->PopPort()->currentText(), "ttyUSB1");
    EXPECT_TRUE(dialog->btnOK()->isEnabled());
    EXPECT_TRUE(dialog->GroupSerialOptions()->isEnabled());
    // A rescan that ends on the same port is no change by the user, even though its row is a
    // different one.
    EXPECT_FALSE(dialog->PortSettingsChanged);
    // The chosen port goes away: nothing is chosen and OK keeps the window's port.
    setSystemDevices({device("ttyACM0")});
    click(dialog->btnRescan());
    EXPECT_EQ(dialog->PopPort()->currentIndex(), -1);
    click(dialog->btnOK());
    EXPECT_EQ(window->core().settings().connection.PortName, "ttyUSB1");

    window->core().settings().connection.PortName = "NULL";
    dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    click(dialog->btnRescan());
    // The choice is kept for an entry that is not a scanned port, too.
    EXPECT_EQ(dialog->PopPort()->currentText(), "NULL Device");
    dialog->btnCancel_Action();
}

// Choosing a speed entry in the information menu sets the rate, provided the rate popup has that
// speed. Other entries leave the rate alone.
TEST_F(SerialPortOptions, PortInformationSpeedsChooseTheRate)
{
    Platform::SerialDeviceInfo info = device("ttyUSB0", "FTDI");
    info.ratedSpeed = 115200;
    info.maximumSpeed = 3000000;
    setPorts({PortObject(info)});
    window->core().settings().connection.PortName = "ttyUSB0";
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    QMenu *menu = dialog->BevelPortInfo()->Menu();
    ASSERT_NE(menu, nullptr);
    // Finds an entry by how its text begins, since the value follows the label. Without a match it
    // gives a null pointer.
    const auto item = [menu](const QString &start) -> QAction * {
        for (QAction *action : menu->actions())
            if (action->text().startsWith(start))
                return action;
        return nullptr;
    };
    // The signal is sent directly, as if the user had picked the entry, so the menu need not be
    // opened.
    emit dialog->BevelPortInfo()->MenuSelected(item("Rated Speed: "));
    EXPECT_EQ(dialog->PopBaudrate()->currentText(), "115200");
    emit dialog->BevelPortInfo()->MenuSelected(item("Input Driver Name: "));
    EXPECT_EQ(dialog->PopBaudrate()->currentText(), "115200");
    emit dialog->BevelPortInfo()->MenuSelected(item("Maximum Speed: "));
    EXPECT_EQ(dialog->PopBaudrate()->currentText(), "115200"); // 3000000 is not in the list
    click(dialog->btnOK());
    EXPECT_EQ(window->core().settings().connection.BaudRate, 115200);
}

// On an open serial port, OK applies changed line settings at once and nothing else: the pty's
// own settings show it.
TEST_F(SerialPortOptions, OkReappliesChangedLineSettingsToAnOpenPort)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isValid());
    Platform::SerialDeviceInfo info;
    // The slave's path serves as both name and path, so the name stored in the settings below
    // matches the described port.
    info.name = info.path = pty.slavePath();
    setPorts({PortObject(info)});
    window->core().settings().connection.PortName = pty.slavePath();
    window->connection().DoConnect();
    ASSERT_TRUE(window->core().link().PortOpen);
    Platform::SerialLines lines;
    // Reads the rate through the test's own descriptor. Line settings belong to the terminal
    // device and not to one descriptor, so this shows what the window has set. A result of 0 would
    // mean that no rate was read.
    const auto speed = [&] {
        int rate = 0;
        lines.currentBaudRate(pty.slaveFd(), &rate);
        return rate;
    };
    ASSERT_EQ(speed(), 9600);

    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    // While the port is open another one cannot be chosen, but the line settings remain editable.
    EXPECT_FALSE(dialog->PopPort()->isEnabled());
    EXPECT_FALSE(dialog->LabPort()->isEnabled());
    EXPECT_TRUE(dialog->PopBaudrate()->isEnabled());
    choose(dialog->PopBaudrate(), "115200");
    click(dialog->btnOK());
    EXPECT_EQ(speed(), 115200);

    // Unchanged line settings are not applied again: a speed set behind the window's back stays.
    Platform::SerialSettings behind;
    // The settings still say 115200 while the device now runs at 1200, so applying the settings
    // again would show up as a jump back to 115200.
    behind.baudRate = 1200;
    ASSERT_EQ(lines.applySettings(pty.slaveFd(), behind), 0);
    ASSERT_EQ(speed(), 1200);
    dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    // Something has to change for this check to mean anything, and the DTR default is not a line
    // setting: OK must not apply the speed on its account.
    click(dialog->radioDTR(1));
    click(dialog->btnOK());
    EXPECT_EQ(speed(), 1200);
    // Closes the port while the pseudo terminal still exists; as a local object it goes away at
    // the end of the test, before the fixture is torn down.
    window->connection().DoDisconnect();
}
