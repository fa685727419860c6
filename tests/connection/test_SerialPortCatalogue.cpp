/*
 * Tests how SerialPortCatalogue builds its port list from three sources: the enumerated system
 * devices, the lines of "ports.ini" and terminal paths that a caller names. The fixture swaps the
 * system's enumerator for a fixed list and points the catalogue at temporary folders, so the
 * results do not depend on the machine's hardware. A test sets the devices, lets GetSerialPorts
 * rebuild the list and then reads Ports, DeviceList and the collected warnings. Where a path must
 * be a live terminal, a pseudo-terminal provides it.
 */
#include "connection/SerialPortCatalogue.h"

#include "PtyPair.h"
#include "TempConfigHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Platform::SerialDeviceInfo;
using Platform::SerialDeviceList;

SerialDeviceInfo device(const QString &name, const QString &manufacturer = {})
{
    SerialDeviceInfo info;
    info.name = name;
    info.path = QStringLiteral("/dev/") + name;
    info.manufacturer = manufacturer;
    info.description = manufacturer.isEmpty() ? QString() : QStringLiteral("USB Serial");
    return info;
}

// Puts a fixed device list in place of the system's, and folders for "ports.ini".
class CatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One device has a manufacturer and one has none, so both kinds of description are
        // covered. Later expectations count on this order: ttyUSB0 at index 0, ttyACM0 at index 1,
        // anything added from index 2 on.
        setDevices({device("ttyUSB0", "FTDI"), device("ttyACM0")});
        // QFile creates a missing file but no missing folder, so the folder must exist before a
        // test writes "ports.ini" into it.
        QDir().mkpath(home.appFolder());
        catalogue.setFolders(program.path(), QString());
        catalogue.setWarningReporter(
            [this](const QString &title, const QString &message, const QString &explanation) {
                // The three parts become one string, so a test can compare a whole warning at once
                // and count warnings by the size of the list.
                warnings << title + "|" + message + "|" + explanation;
            });
    }
    // The enumerator is static and would outlive the fixture. Left in place, it would feed this
    // test's devices to later tests that set none, such as TestHookFixesTheSystemList.
    void TearDown() override { SerialDeviceList::setEnumerator({}); }

    void setDevices(const QList<SerialDeviceInfo> &devices, bool failed = false)
    {
        // Captured by copy, because the enumerator is called long after the arguments of this
        // function are gone.
        SerialDeviceList::setEnumerator([devices, failed] {
            return SerialDeviceList::Enumeration{devices, failed};
        });
    }
    static void writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        // ASSERT_TRUE leaves only this helper: the calling test is marked as failed but runs on.
        // The file is flushed and closed as it goes out of scope, so the catalogue can read it
        // right after the call.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QStringList names() const
    {
        QStringList out;
        for (const PortObject &port : catalogue.Ports)
            out << port.Name;
        return out;
    }

    // Members are built in this order and destroyed in reverse, so both folders exist before the
    // catalogue does and outlast it.
    TempConfigHome home;
    QTemporaryDir program;
    SerialPortCatalogue catalogue;
    QStringList warnings;
};

TEST_F(CatalogueTest, EnumeratedPortsWithDescriptions)
{
    EXPECT_EQ(catalogue.GetSerialPorts(true, true), SerialPortCatalogue::Warning::None);
    EXPECT_EQ(names(), (QStringList{"ttyUSB0", "ttyACM0"}));
    EXPECT_EQ(catalogue.DeviceList, (QStringList{"ttyUSB0", "ttyACM0"}));
    // The two texts swap places on the way: Description() gives the device's manufacturer, while
    // DeviceName holds its description. The second port has no manufacturer, so device() gave it
    // no description either.
    EXPECT_EQ(catalogue.Ports[0].Description(), "FTDI");
    EXPECT_EQ(catalogue.Ports[0].DeviceName, "USB Serial");
    EXPECT_EQ(catalogue.Ports[1].Description(), "");
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(CatalogueTest, PortsFileLinesAddExistingDevices)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isValid());
    const QByteArray path = pty.slavePath().toUtf8();
    // Blank lines go; names stay untrimmed (so " path" is unknown); a device name written again
    // stays; unknown names are skipped. A terminal device's path joins the system's list, once.
    writeFile(home.appFolder() + "/ports.ini", "  \r\n\n" + path +
                                                   "\r\n ttyUSB0\n/dev/nothing-here\n" + path +
                                                   " \nttyUSB0\r" + path + "\n");
    catalogue.GetSerialPorts(false, true);
    // Two lines of the file add a port: the first bare path and the unindented "ttyUSB0". The last
    // line is the path again, which by then is in the list. The lone \r before it ends a line just
    // as \n does.
    EXPECT_EQ(names(), (QStringList{"ttyUSB0", "ttyACM0", pty.slavePath(), "ttyUSB0"}));
    // DeviceList names each device once, so the repeated "ttyUSB0" that Ports shows at index 3 is
    // absent here.
    EXPECT_EQ(catalogue.DeviceList, (QStringList{"ttyUSB0", "ttyACM0", pty.slavePath()}));
    EXPECT_EQ(catalogue.Ports[2].Port.path, pty.slavePath());
    // The enumerator still returns two devices; the third is the pseudo-terminal's path, which
    // reading the file added to the static list.
    EXPECT_EQ(SerialDeviceList::count(), 3);

    EXPECT_TRUE(SerialPortCatalogue::SystemHasPort(pty.slavePath()));
    EXPECT_EQ(catalogue.GetPortNumber(pty.slavePath()), 2);
    // Closing the pair takes the path away. The next rebuild drops that port although the file
    // still names it, and keeps the second "ttyUSB0", whose device is still there.
    pty.close();
    EXPECT_FALSE(SerialPortCatalogue::SystemHasPort(pty.slavePath()));
    catalogue.GetSerialPorts(false, false);
    EXPECT_EQ(names(), (QStringList{"ttyUSB0", "ttyACM0", "ttyUSB0"}));
}

TEST_F(CatalogueTest, ProgramFolderPortsFileWins)
{
    PtyPair first;
    PtyPair second;
    // Each file names a different live terminal. If the two were merged, the second path would
    // show up as a fourth name.
    writeFile(program.path() + "/ports.ini", first.slavePath().toUtf8());
    writeFile(home.appFolder() + "/ports.ini", second.slavePath().toUtf8());
    catalogue.GetSerialPorts(false, false);
    EXPECT_EQ(names(), (QStringList{"ttyUSB0", "ttyACM0", first.slavePath()}));
}

TEST_F(CatalogueTest, PortsFileLinesAsWritten)
{
    // The lone \r separates "b " from "\tc", and both keep their blanks. A line of nothing but
    // blanks is dropped like an empty one.
    EXPECT_EQ(SerialPortCatalogue::portNamesFromText("a\r\n\r\n  \nb \r\tc\n"),
              (QStringList{"a", "b ", "\tc"}));
    EXPECT_TRUE(SerialPortCatalogue::portNamesFromText("").isEmpty());
}

TEST_F(CatalogueTest, SkippedEnumerationWithNoPortsWarns)
{
    catalogue.DeviceList = {"old"};
    catalogue.setSkipEnumeration(true);
    // The fixture's two devices are not looked at, so no port is found. DeviceList is left as it
    // was, which the "old" entry shows.
    EXPECT_EQ(catalogue.GetSerialPorts(true, true), SerialPortCatalogue::Warning::NoPorts);
    EXPECT_TRUE(catalogue.Ports.isEmpty());
    EXPECT_EQ(catalogue.DeviceList, QStringList{"old"});
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], "Brenvale - Warning|No Serial Ports found.|Your system currently does "
                           "not have any serial ports. Unless at least one serial port is added to "
                           "the system, this application will not be usable.");
    warnings.clear();
    // The list is just as empty as before, but the first argument is false, which keeps the
    // reporter from being called.
    catalogue.GetSerialPorts(false, false);
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(CatalogueTest, FailedEnumerationWarnsOnlyOfThat)
{
    // A failed enumeration also leaves no ports. The failure takes precedence, so one warning
    // comes and not a second one about missing ports.
    setDevices({}, true);
    EXPECT_EQ(catalogue.GetSerialPorts(true, false),
              SerialPortCatalogue::Warning::EnumerationFailed);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(
        warnings[0].startsWith("Brenvale - Warning|Error enumerating Serial Ports.|An error "
                               "occured while enumeration the serial ports"));
}

TEST_F(CatalogueTest, LookupsByIndexAndName)
{
    SerialPortCatalogue empty;
    setDevices({});
    empty.GetSerialPorts(false, false);
    EXPECT_EQ(empty.GetPortName(0), "");
    // "DefaultPortName" stands for the first port, so it is -1 on an empty list and 0 once there
    // is a port.
    EXPECT_EQ(empty.GetPortNumber("DefaultPortName"), -1);
    EXPECT_EQ(empty.GetPortNumber("ttyUSB0"), -1);

    setDevices({device("ttyA"), device("ttyB")});
    catalogue.GetSerialPorts(false, false);
    EXPECT_EQ(catalogue.GetPortName(1), "ttyB");
    // An index past the end falls back to the first port, here 5 with two ports, whereas a
    // negative one gives an empty name.
    EXPECT_EQ(catalogue.GetPortName(5), "ttyA");
    EXPECT_EQ(catalogue.GetPortName(-1), "");
    EXPECT_EQ(catalogue.GetPortNumber("DefaultPortName"), 0);
    EXPECT_EQ(catalogue.GetPortNumber("TTYB"), 1);
    EXPECT_EQ(catalogue.GetPortNumber("ttyC"), -1);
    EXPECT_TRUE(SerialPortCatalogue::SystemHasPort("ttyb"));
    EXPECT_FALSE(SerialPortCatalogue::SystemHasPort("ttyC"));
}

TEST_F(CatalogueTest, AvailabilityRescansForNewDevices)
{
    setDevices({device("ttyA")});
    catalogue.GetSerialPorts(false, false);
    EXPECT_FALSE(catalogue.IsPortAvailable("ttyB"));
    setDevices({device("ttyA"), device("ttyB")});
    // Setting new devices does not change Ports by itself. IsPortAvailable has to rebuild the list
    // when the name is missing, which is why Ports holds two entries below without another
    // GetSerialPorts call.
    EXPECT_TRUE(catalogue.IsPortAvailable("ttyB"));
    EXPECT_EQ(catalogue.Ports.size(), 2);
    EXPECT_EQ(catalogue.GetPortNumber("ttyB"), 1);
}

TEST(SerialDeviceList, TestHookFixesTheSystemList)
{
    qputenv("BRENVALE_TEST_SERIAL_DEVICES", "ttyX0:ttyX1");
    EXPECT_EQ(SerialDeviceList::count(), 2);
    EXPECT_EQ(SerialDeviceList::enumerate().devices.at(1).path, "/dev/ttyX1");
    qputenv("BRENVALE_TEST_SERIAL_DEVICES", "");
    EXPECT_EQ(SerialDeviceList::count(), 0);
    // The environment belongs to the whole process, so a variable left behind would fix the device
    // list for later tests too.
    qunsetenv("BRENVALE_TEST_SERIAL_DEVICES");
}

TEST_F(CatalogueTest, DescriptionLookupByName)
{
    // The lookup is static and goes to the system list, so no GetSerialPorts call is needed first.
    // A known device without a description gives no value, just as an unknown name does.
    const auto usb = PortObject::GetSerialPortDescription("ttyUSB0");
    ASSERT_TRUE(usb.has_value());
    EXPECT_EQ(usb->first, "USB Serial");
    EXPECT_EQ(usb->second, "FTDI");
    EXPECT_FALSE(PortObject::GetSerialPortDescription("ttyACM0").has_value());
    EXPECT_FALSE(PortObject::GetSerialPortDescription("nothing").has_value());
    EXPECT_TRUE(PortObject().Name.isEmpty());
}

} // namespace

// A path the user names (a settings file, the custom-port dialog) that is a terminal device is a
// port like the enumerated ones from then on, in every rebuild, while it exists.
TEST_F(CatalogueTest, ANamedTerminalPathStaysAPort)
{
    PtyPair pty;
    QTemporaryDir dir;
    // A link gives the test a path that it can remove by itself while the terminal behind it stays
    // open.
    const QString link = dir.path() + "/x";
    ASSERT_TRUE(QFile::link(pty.slavePath(), link));
    catalogue.GetSerialPorts(false, true);
    // This lookup also changes the list: an unknown path that proves to be a terminal is added,
    // here behind the two fixed devices.
    EXPECT_EQ(catalogue.GetPortNumber(link), 2);
    for (bool refresh : {false, true}) {
        catalogue.GetSerialPorts(false, refresh);
        EXPECT_EQ(names(), (QStringList{"ttyUSB0", "ttyACM0", link}));
        EXPECT_EQ(catalogue.Ports[2].Port.path, link);
    }
    EXPECT_EQ(catalogue.DeviceList, (QStringList{"ttyUSB0", "ttyACM0", link}));
    EXPECT_EQ(SerialDeviceList::count(), catalogue.DeviceList.size()); // nothing to re-scan
    // This catalogue was never told of the link and still lists it, so named paths are shared
    // between catalogues and not kept in one of them.
    SerialPortCatalogue other;
    other.GetSerialPorts(false, false);
    ASSERT_EQ(other.Ports.size(), 3);
    EXPECT_EQ(other.Ports[2].Name, link);
    EXPECT_TRUE(SerialPortCatalogue::SystemHasPort(link));

    // The path goes (a closed pseudo-terminal's number may be handed out again at once).
    ASSERT_TRUE(QFile::remove(link));
    catalogue.GetSerialPorts(false, false);
    EXPECT_EQ(names(), (QStringList{"ttyUSB0", "ttyACM0"}));
    EXPECT_EQ(catalogue.GetPortNumber(link), -1);
}

TEST_F(CatalogueTest, APathThatIsNoTerminalIsNoPort)
{
    QTemporaryDir dir;
    QFile::link("/dev/null", dir.path() + "/null");
    // All three paths exist, but existing is not enough: a device that is no terminal, a link to
    // it and a folder. The list is compared right after each lookup to show that a refused name
    // leaves nothing behind.
    for (const QString &name : {QString("/dev/null"), dir.path() + "/null", dir.path()}) {
        catalogue.GetSerialPorts(false, false);
        EXPECT_EQ(catalogue.GetPortNumber(name), -1) << name.toStdString();
        EXPECT_EQ(names(), (QStringList{"ttyUSB0", "ttyACM0"}));
    }
}

// The full path of an enumerated device is that port.
TEST_F(CatalogueTest, AFullPathFindsTheEnumeratedPort)
{
    PtyPair pty;
    SerialDeviceInfo system = device("ttyP");
    // The path is a live terminal and belongs to an enumerated device as well. Were the match by
    // path missed, it would be added as a third port at index 2 instead of being found at 1.
    system.path = pty.slavePath();
    setDevices({device("ttyUSB0"), system});
    catalogue.GetSerialPorts(false, false);
    EXPECT_EQ(catalogue.GetPortNumber(pty.slavePath()), 1);
    EXPECT_EQ(names(), (QStringList{"ttyUSB0", "ttyP"}));
}
