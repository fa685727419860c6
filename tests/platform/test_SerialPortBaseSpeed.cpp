// The base speed a driver reports is read while the port is open, and the device list gives it as
// the device's maximum speed for as long as that device node exists.
#include "DeviceFolder.h"
#include "FakeSerialLines.h"
#include "PtyPair.h"

#include "platform/SerialDeviceList.h"
#include "platform/SerialPort.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Platform::SerialDeviceList;

int listedSpeed(const QString &name)
{
    for (const Platform::SerialDeviceInfo &device : SerialDeviceList::enumerate().devices) {
        if (device.name == name)
            return device.maximumSpeed;
    }
    return -1;
}

// Opens the device of a name through a port with the given driver answer, and closes it again.
bool openOnce(DeviceFolder &devices, const QString &name, int baudBase)
{
    auto lines = std::make_shared<FakeSerialLines>();
    lines->baudBase = baudBase;
    Platform::SerialPort port;
    port.setLineDriver(lines);
    port.setDevice(devices.path() + QLatin1Char('/') + name);
    const bool opened = port.open();
    port.close();
    return opened && lines->calls.contains(QStringLiteral("baseSpeed"));
}

} // namespace

TEST(SerialPortBaseSpeed, TheDriversBaseSpeedIsTheMaximumSpeedOfThatDeviceNode)
{
    PtyPair first;
    PtyPair second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    DeviceFolder devices;
    ASSERT_TRUE(devices.plug(QStringLiteral("ttyUSB0"), first.slavePath()));
    ASSERT_TRUE(devices.plug(QStringLiteral("ttyUSB1"), second.slavePath()));
    // Nothing is known before a port was opened; listing never opens a device.
    EXPECT_EQ(listedSpeed(QStringLiteral("ttyUSB0")), 0);

    ASSERT_TRUE(openOnce(devices, QStringLiteral("ttyUSB0"), 3000000));
    ASSERT_TRUE(openOnce(devices, QStringLiteral("ttyUSB1"), 0)); // a pty's own answer: none
    EXPECT_EQ(listedSpeed(QStringLiteral("ttyUSB0")), 3000000);
    EXPECT_EQ(listedSpeed(QStringLiteral("ttyUSB1")), 0);
    EXPECT_EQ(SerialDeviceList::deviceWithName(first.slavePath())->maximumSpeed, 3000000);

    // Another device plugged in under the same name is another node: its speed is unknown.
    ASSERT_TRUE(devices.unplug(QStringLiteral("ttyUSB0")));
    ASSERT_TRUE(devices.plug(QStringLiteral("ttyUSB0"), second.slavePath()));
    EXPECT_EQ(listedSpeed(QStringLiteral("ttyUSB0")), 0);
    // The first device under a new name is still the same node.
    ASSERT_TRUE(devices.plug(QStringLiteral("ttyACM0"), first.slavePath()));
    EXPECT_EQ(listedSpeed(QStringLiteral("ttyACM0")), 3000000);
}
