/*
 * Drives the serial-port options and the quick custom-port dialog with ports that the device list
 * did not supply. A pseudo-terminal stands in for the hardware, so the path entered belongs to a
 * real terminal. The device list or the port catalogue is prepared before a dialog opens, and the
 * results are read from the port rows, the info menu, the window's connection settings or a fresh
 * enumeration.
 */
#include "OptionsFixture.h"
#include "PtyPair.h"

#include "app/App.h"
#include "connection/PortObject.h"
#include "controls/NewBevelButton.h"
#include "core/TerminalCore.h"
#include "options/OptionsForm.h"
#include "options/WinConnOptions.h"
#include "options/winCustomPort.h"
#include "terminal/window/winTerm.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A dialog without an info menu gives an empty list, so a comparison with expected rows fails
// instead of crashing.
QStringList menuItems(WinConnOptions *dialog)
{
    QStringList items;
    if (QMenu *menu = dialog->BevelPortInfo()->Menu())
        for (QAction *action : menu->actions())
            items << action->text();
    return items;
}

} // namespace

// A terminal named in the custom-port dialog becomes a catalogue port: one row, chosen, with
// the driver Linux gives; later dialogs list it without asking.
TEST_F(OptionsFixture, ACustomTerminalPathBecomesAPort)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isValid());
    QTemporaryDir dir;
    // The symbolic link gives the terminal a second path. Rows and PortName are compared with the
    // link itself, so the entered path must be kept and not resolved to the slave's own.
    const QString link = dir.path() + "/x";
    ASSERT_TRUE(QFile::link(pty.slavePath(), link));
    setSystemDevices({device("ttyS0")});
    factory.app().GetSerialPorts(false, true);

    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    choose(dialog->PopPort(), "Custom...");
    auto *custom = dialog->findChild<winCustomPort *>();
    ASSERT_NE(custom, nullptr);
    custom->txtPort()->setText(link);
    QTest::keyClick(custom->txtPort(), Qt::Key_Return);
    EXPECT_EQ(OptionsForm::rows(dialog->PopPort()).first(3),
              QStringList({"ttyS0", link, "Custom..."}));
    // The link sits between ttyS0 at 0 and the "Custom..." entry at 2.
    EXPECT_EQ(dialog->PopPort()->currentIndex(), 1);
    EXPECT_EQ(menuItems(dialog),
              QStringList({"Input Driver Name: pty_slave", "Output Driver Name: pty_slave"}));
    click(dialog->btnOK());
    EXPECT_EQ(window->core().settings().connection.PortName, link);

    // The ports are fetched again between the two dialogs, so the second one shows that the link
    // outlives that call and is not listed twice.
    factory.app().GetSerialPorts(false, false);
    dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->PopPort()->currentText(), link);
    EXPECT_EQ(OptionsForm::rows(dialog->PopPort()).count(link), 1);
    dialog->btnCancel_Action();
}

// A speed the system does not give chooses no baud rate: the menu keeps its row.
TEST_F(OptionsFixture, AnUnknownSpeedKeepsTheBaudRate)
{
    setPorts({PortObject(device("ttyUSB0", "FTDI"))});
    window->core().settings().connection.PortName = "ttyUSB0";
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(menuItems(dialog).join('|').contains("Speed"));
    const QString before = dialog->PopBaudrate()->currentText();
    // An empty text that stays empty would prove nothing in the loop below.
    ASSERT_FALSE(before.isEmpty());
    for (const char *text : {"Rated Speed: 0", "Maximum Speed: 0"}) {
        QAction item(QString::fromLatin1(text));
        emit dialog->BevelPortInfo()->MenuSelected(&item);
        EXPECT_EQ(dialog->PopBaudrate()->currentText(), before) << text;
    }
    dialog->btnCancel_Action();
}

// The quick menu's custom-port dialog names the path too: the device list has it at once.
TEST_F(OptionsFixture, TheQuickMenusCustomPathIsListedAfterOk)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isValid());
    window->ShowCustomPortDialog();
    // Here the dialog is a child of the window, not of an options dialog.
    auto *custom = window->findChild<winCustomPort *>();
    ASSERT_NE(custom, nullptr);
    custom->txtPort()->setText(pty.slavePath());
    custom->btnOK_Action();
    EXPECT_EQ(window->core().settings().connection.PortName, pty.slavePath());
    const QList<Platform::SerialDeviceInfo> devices =
        Platform::SerialDeviceList::enumerate().devices;
    ASSERT_FALSE(devices.isEmpty());
    // No refresh is requested after OK; the new path is expected at the end of the enumeration.
    EXPECT_EQ(devices.last().name, pty.slavePath());
}
