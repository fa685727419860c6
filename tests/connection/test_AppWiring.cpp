#include "app/App.h"
#include "connection/BaudRateList.h"

#include "DialogLog.h"
#include "TempConfigHome.h"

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

    setDevices({"ttyS0"});
    app.Pref_SkipPortEnumeration = true;
    app.GetSerialPorts(false, false);
    EXPECT_TRUE(app.Ports.isEmpty()) << "enumeration skipped";
}

TEST_F(AppWiring, BaudRatesAndEndpoints)
{
    app.GetBaudrates();
    EXPECT_EQ(app.BaudRates, BaudRateList::GetBaudrates());
    EXPECT_GE(app.BaudRates.size(), 16);
    const auto endpoint = App::GetTCPconfig(QStringLiteral("TCP:127.0.0.1:23"));
    ASSERT_TRUE(endpoint.has_value());
    EXPECT_EQ(endpoint->Port(), 23);
    EXPECT_FALSE(App::GetTCPconfig(QStringLiteral("TCP:127.0.0.1:0")).has_value());
}

} // namespace
