// The port-information menu: where the port's driver reports its base speed, the menu gives it as
// "Maximum Speed: " and choosing that entry selects the rate.
#include "DeviceFolder.h"
#include "FakeSerialLines.h"
#include "OptionsFixture.h"
#include "PtyPair.h"

#include "app/App.h"
#include "connection/DataConnection.h"
#include "controls/NewBevelButton.h"
#include "core/TerminalCore.h"
#include "options/WinConnOptions.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/winTerm.h"

#include <QComboBox>
#include <QPushButton>

#include <memory>

namespace {

class PortBaseSpeed : public OptionsFixture
{
protected:
    void SetUp() override
    {
        OptionsFixture::SetUp();
        ASSERT_TRUE(pty.isValid());
        devices = std::make_unique<DeviceFolder>();
        ASSERT_TRUE(devices->plug(QStringLiteral("ttyTEST0"), pty.slavePath()));
        factory.app().GetSerialPorts(false, true);
        lines = std::make_shared<FakeSerialLines>();
        window->tPort()->setLineDriver(lines);
        window->core().settings().connection.PortName = QStringLiteral("ttyTEST0");
    }
    void TearDown() override
    {
        window->connection().DoDisconnect();
        devices.reset();
        OptionsFixture::TearDown();
    }

    // The port-information menu's entries, with the entry of that text chosen.
    QStringList chooseInformation(WinConnOptions *dialog, const QString &text)
    {
        return pickFromMenu(dialog->BevelPortInfo(), text);
    }

    PtyPair pty;
    std::unique_ptr<DeviceFolder> devices;
    std::shared_ptr<FakeSerialLines> lines;
};

} // namespace

TEST_F(PortBaseSpeed, TheMaximumSpeedTheDriverReportsIsShownAndChosen)
{
    lines->baudBase = 115200;
    // Before the port was opened nothing tells its speed: the entry is left out.
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(chooseInformation(dialog, {}).join('|').contains("Speed"));
    dialog->btnCancel_Action();

    window->connection().DoConnect();
    ASSERT_TRUE(window->core().link().PortOpen);
    dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->PopBaudrate()->currentText(), "9600");
    const QStringList entries = chooseInformation(dialog, QStringLiteral("Maximum Speed: 115200"));
    EXPECT_TRUE(entries.contains("Maximum Speed: 115200")) << entries.join('|').toStdString();
    EXPECT_FALSE(entries.join('|').contains("Rated Speed")); // Linux has no such figure
    EXPECT_EQ(dialog->PopBaudrate()->currentText(), "115200");
    click(dialog->btnOK());
    EXPECT_EQ(window->core().settings().connection.BaudRate, 115200);

    // Closed and the ports scanned again, the device keeps the speed its driver gave.
    window->connection().DoDisconnect();
    dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    click(dialog->btnRescan());
    EXPECT_TRUE(chooseInformation(dialog, {}).contains("Maximum Speed: 115200"));
    dialog->btnCancel_Action();
}

// A speed that is not in the rate list is shown, and choosing it leaves the rate as it was.
TEST_F(PortBaseSpeed, AnUnlistedMaximumSpeedKeepsTheRate)
{
    lines->baudBase = 24000000;
    window->connection().DoConnect();
    ASSERT_TRUE(window->core().link().PortOpen);
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    const QStringList entries =
        chooseInformation(dialog, QStringLiteral("Maximum Speed: 24000000"));
    EXPECT_TRUE(entries.contains("Maximum Speed: 24000000"));
    EXPECT_EQ(dialog->PopBaudrate()->currentText(), "9600");
    dialog->btnCancel_Action();
}
