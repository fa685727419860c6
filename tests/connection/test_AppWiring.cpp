/*
 * Checks App's port list, baud rate list and TCP endpoint parsing against a made-up set of serial
 * devices. A test first sets the devices, then has App rebuild its public lists, and reads those
 * lists and the logged dialogs. The enumerator is static and would outlast the fixture, so it is
 * cleared after each test.
 */
#include "app/App.h"
#include "common/BaudRateList.h"

#include "DialogLog.h"
#include "TempConfigHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using Platform::SerialDeviceInfo;
using Platform::SerialDeviceList;

class AppWiring : public ::testing::Test
{
protected:
    void TearDown() override { SerialDeviceList::setEnumerator({}); }

    static void setDevices(const QStringList &names)
    {
        // The names are captured by value because the enumerator runs after setDevices has
        // returned.
        SerialDeviceList::setEnumerator([names] {
            SerialDeviceList::Enumeration found;
            for (const QString &name : names) {
                SerialDeviceInfo info;
                info.name = name;
                info.path = QStringLiteral("/dev/") + name;
                found.devices.append(info);
            }
            return found;
        });
    }

    // Declared before app so that the folder and the dialog log exist when App is constructed and
    // until it is destroyed.
    TempConfigHome home;
    DialogLog dialogs;
    App app;
};

TEST_F(AppWiring, PortListsAndLookupsGoThroughTheCatalogue)
{
    setDevices({"ttyUSB0", "ttyUSB1"});
    app.GetSerialPorts(true, true);
    ASSERT_EQ(app.Ports.size(), 2);
    EXPECT_EQ(app.Ports[1].Name, "ttyUSB1");
    EXPECT_EQ(app.DeviceList, (QStringList{"ttyUSB0", "ttyUSB1"}));
    // An index past the end falls back to the first port. The lookup by name below ignores case.
    EXPECT_EQ(app.GetPortName(7), "ttyUSB0");
    EXPECT_EQ(app.GetPortNumber("TTYUSB1"), 1);
    EXPECT_TRUE(App::SystemHasPort("ttyUSB0"));
    EXPECT_TRUE(dialogs.entries().isEmpty());
}

TEST_F(AppWiring, NoPortsWarnsThroughErrorMessage)
{
    setDevices({});
    app.Pref_SkipPortEnumeration = false;
    app.GetSerialPorts(true, false);
    const auto lines = dialogs.entries();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]["title"].toString(), "Brenvale - Warning");
    EXPECT_EQ(lines[0]["message"].toString(), "No Serial Ports found.");
    EXPECT_EQ(lines[0]["icon"].toString(), "stop");

    // A device is present this time, so the empty list can only come from the preference.
    setDevices({"ttyS0"});
    app.Pref_SkipPortEnumeration = true;
    app.GetSerialPorts(false, false);
    EXPECT_TRUE(app.Ports.isEmpty()) << "enumeration skipped";
}

TEST_F(AppWiring, BaudRatesAndEndpoints)
{
    app.GetBaudrates();
    EXPECT_EQ(app.BaudRates, BaudRateList::builtInRates());
    // "baudrates.ini" in the preferences folder adds its rates, read again at each rebuild.
    QDir().mkpath(home.appFolder());
    QFile file(home.appFolder() + "/baudrates.ini");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("76800\r\n9600\nword\n");
    file.close();
    app.GetBaudrates();
    ASSERT_EQ(app.BaudRates.size(), 18);
    // A rate that is already built in is not merged: the 9600 from the file stands next to the
    // first one.
    EXPECT_EQ(app.BaudRates.mid(8, 2), QList<int>({9600, 9600}));
    EXPECT_EQ(app.BaudRates.indexOf(76800), app.BaudRates.indexOf(57600) + 1);
    const auto endpoint = App::GetTCPconfig(QStringLiteral("TCP:127.0.0.1:23"));
    ASSERT_TRUE(endpoint.has_value());
    EXPECT_EQ(endpoint->Port(), 23);
    // Port 0 is refused, though the address is well formed.
    EXPECT_FALSE(App::GetTCPconfig(QStringLiteral("TCP:127.0.0.1:0")).has_value());
}

} // namespace
