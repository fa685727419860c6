/*
 * Checks how a tty path is turned into a driver name, USB strings and a base speed, how terminal
 * devices are told from other paths, and how named paths join the device list. The lookups accept
 * directories in place of the system's own, so the tests build a small tree of files and symbolic
 * links in a temporary directory and ask about that. The terminal checks use a real
 * pseudo-terminal together with a driver table, either the kernel's or one written by the test.
 * The device list is state of the process, so its enumerator and its environment variable are set
 * before a named-path test and cleared after it.
 */
#include "platform/SerialDeviceList.h"
#include "platform/TtyDevice.h"

#include "PtyPair.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

using Platform::SerialDeviceList;
using Platform::TtyDevice;

// Replaces whatever the file held, since WriteOnly truncates it. The parent directories are made
// first because QFile does not create them. The content is flushed when the file object goes out
// of scope, so a lookup right after the call sees it.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The target comes first, as in QFile::link, and need not exist: the driver directories under bus/
// are not created, and the last part of such a link is the driver name the tests expect.
void link(const QString &target, const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(QFile::link(target, path)) << path.toStdString();
}

// A sysfs tree with an FTDI adapter (ttyUSB0, the usb-serial port below its interface) and a
// CDC modem whose interface has a string of its own (ttyACM0).
class FakeSysfs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The USB device directory holds the vendor and product strings, its child 1-1:1.0 is the
        // interface, and the tty's port lies below that. A lookup from the port has to climb two
        // levels to reach the strings.
        const QString usb = root.path() + "/devices/pci0/usb1/1-1";
        writeFile(usb + "/idVendor", "0403\n");
        writeFile(usb + "/product", "FT232R USB UART\n");
        writeFile(usb + "/manufacturer", "FTDI\n");
        writeFile(usb + "/1-1:1.0/bInterfaceNumber", "00\n");
        writeFile(usb + "/1-1:1.0/ttyUSB0/port_number", "0\n");
        link(root.path() + "/bus/usb-serial/drivers/ftdi_sio", usb + "/1-1:1.0/ttyUSB0/driver");
        // The lookup starts here, from the tty's name under class/tty, and follows the device link
        // into the tree.
        link(usb + "/1-1:1.0/ttyUSB0", root.path() + "/class/tty/ttyUSB0/device");

        const QString acm = root.path() + "/devices/pci0/usb1/1-2";
        writeFile(acm + "/idVendor", "2341\n");
        writeFile(acm + "/product", "Uno\n");
        writeFile(acm + "/1-2:1.0/bInterfaceNumber", "00\n");
        // This string is expected as the description in place of the product "Uno". There is no
        // manufacturer file, so that detail stays empty.
        writeFile(acm + "/1-2:1.0/interface", "CDC Abstract Control Model\n");
        link(root.path() + "/bus/usb/drivers/cdc_acm", acm + "/1-2:1.0/driver");
        // Here the device link leads to the interface itself, which also carries the driver link;
        // there is no port directory in between.
        link(acm + "/1-2:1.0", root.path() + "/class/tty/ttyACM0/device");

        // A serial port on the board: a driver, no USB strings.
        writeFile(root.path() + "/devices/platform/serial8250/tty/ttyS0/x", "");
        link(root.path() + "/bus/platform/drivers/serial8250",
             root.path() + "/devices/platform/serial8250/driver");
        link(root.path() + "/devices/platform/serial8250", root.path() + "/class/tty/ttyS0/device");
        // Newer kernels put the serial core's port and controller devices in between.
        const QString pnp = root.path() + "/devices/pnp0/00:00";
        link(root.path() + "/bus/pnp/drivers/serial", pnp + "/driver");
        link(root.path() + "/bus/pnp", pnp + "/subsystem");
        // Both in-between devices have a driver link of their own, named "port". The expected
        // driver of ttyS1 is "serial", so the lookup must pass over devices of the serial-base
        // subsystem and go on up to the pnp device.
        for (const QString &core : {pnp + "/00:00:0", pnp + "/00:00:0/00:00:0.0"}) {
            link(root.path() + "/bus/serial-base", core + "/subsystem");
            link(root.path() + "/bus/serial-base/drivers/port", core + "/driver");
        }
        link(pnp + "/00:00:0/00:00:0.0", root.path() + "/class/tty/ttyS1/device");
    }

    QTemporaryDir root;
};

TEST_F(FakeSysfs, DriverAndUsbStringsOfEachKindOfPort)
{
    struct Case
    {
        QString path, driver, description, manufacturer;
    } cases[] = {
        {"/dev/ttyUSB0", "ftdi_sio", "FT232R USB UART", "FTDI"},
        {"/dev/ttyACM0", "cdc_acm", "CDC Abstract Control Model", ""},
        {"/dev/ttyS0", "serial8250", "", ""},
        {"/dev/ttyS1", "serial", "", ""},
        {"/dev/ttyNONE", "", "", ""},
    };
    for (const Case &c : cases) {
        // The same tree stands in for both directories. It has no tty/drivers table, so the driver
        // names have to come from the links.
        const TtyDevice::Details details = TtyDevice::details(c.path, root.path(), root.path());
        EXPECT_EQ(details.driver, c.driver) << c.path.toStdString();
        EXPECT_EQ(details.description, c.description) << c.path.toStdString();
        EXPECT_EQ(details.manufacturer, c.manufacturer) << c.path.toStdString();
    }
}

// The serial core tells a port's clock beside the tty: a sixteenth of it is the base speed the
// port reports. A port without a UART (type 0) and a USB adapter tell none.
TEST_F(FakeSysfs, TheSerialCoresBaseSpeedIsASixteenthOfItsClock)
{
    // 1843200 / 16 = 115200, the speed expected for ttyS0.
    writeFile(root.path() + "/class/tty/ttyS0/uartclk", "1843200\n");
    writeFile(root.path() + "/class/tty/ttyS0/type", "4\n");
    writeFile(root.path() + "/class/tty/ttyS1/uartclk", "1843200\n");
    // The clock is the same as that of ttyS0, so the type alone turns the result into 0.
    writeFile(root.path() + "/class/tty/ttyS1/type", "0\n");
    // Text that is no number has to give 0 as well, like a missing file.
    writeFile(root.path() + "/class/tty/ttyACM0/uartclk", "garbage\n");
    const struct
    {
        const char *path;
        int speed;
    } cases[] = {{"/dev/ttyS0", 115200},
                 {"/dev/ttyS1", 0},
                 {"/dev/ttyUSB0", 0},
                 {"/dev/ttyACM0", 0},
                 {"/dev/ttyNONE", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(TtyDevice::details(c.path, root.path(), root.path()).baseSpeed, c.speed)
            << c.path;
}

// Symbolic links are followed, so a link to a pseudo-terminal counts as one. /dev/tty and
// /dev/ptmx are character devices with entries in the kernel's table, yet they are refused as the
// system's own.
TEST(TtyDevice, TerminalDevicesAreThoseOfATtyDriverButTheSystemsOwn)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isValid());
    QTemporaryDir dir;
    const QString linkPath = dir.path() + "/x";
    ASSERT_TRUE(QFile::link(pty.slavePath(), linkPath));
    writeFile(dir.path() + "/plain", "");
    const struct
    {
        QString path;
        bool terminal;
    } cases[] = {{pty.slavePath(), true}, {linkPath, true},       {"/dev/null", false},
                 {"/dev/ptmx", false},    {"/dev/tty", false},    {dir.path() + "/plain", false},
                 {dir.path(), false},     {"/dev/nothing", false}};
    for (const auto &c : cases)
        EXPECT_EQ(TtyDevice::isTerminalDevice(c.path), c.terminal) << c.path.toStdString();
    EXPECT_EQ(TtyDevice::details(linkPath).driver, "pty_slave");

    // The driver table decides: one that serves /dev/null (1:3) makes it a terminal.
    writeFile(dir.path() + "/tty/drivers", "serial               /dev/ttyS       1 3-5 serial\n");
    // The second argument replaces the proc directory. The line written above covers major 1,
    // minors 3 to 5, and /dev/null is 1:3, so it now matches.
    EXPECT_TRUE(TtyDevice::isTerminalDevice("/dev/null", dir.path()));
    EXPECT_EQ(TtyDevice::details("/dev/null", dir.path(), dir.path()).driver, "serial");
}

// Every device watch asks for every named path; the table comes from the kernel only once a
// second, and a changed table is seen after that second.
TEST(TtyDevice, TheDriverTableIsReadAtMostOnceASecond)
{
    QTemporaryDir proc;
    const QString table = proc.path() + "/tty/drivers";
    writeFile(table, "pty_slave            /dev/pts      136 0-1048575 pty:slave\n");
    // Non-blocking, so that the read loop below ends when no event is queued instead of waiting
    // for one.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch is added after the table was written, so the open made by writeFile is not
    // counted.
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(table).constData(), IN_OPEN), 0);
    // The kernel folds an open into the last one while it is unread: read each one at once.
    int opens = 0;
    // A watch on a file itself delivers events without a name, so they all have the size of the
    // bare structure and dividing the bytes read by it gives their number.
    const auto countOpens = [&] {
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
            opens += int(n / qsizetype(sizeof(inotify_event)));
    };
    PtyPair pty;
    QElapsedTimer clock;
    clock.start();
    for (int look = 0; look < 200; ++look) {
        ASSERT_TRUE(TtyDevice::isTerminalDevice(pty.slavePath(), proc.path())) << look;
        countOpens();
        ASSERT_FALSE(TtyDevice::isTerminalDevice("/dev/null", proc.path())) << look;
        countOpens();
        EXPECT_EQ(TtyDevice::details("/dev/null", proc.path(), proc.path()).driver, "");
        countOpens();
    }
    ::close(watch);
    // At least one open shows that the watch works and that the table is really read.
    EXPECT_GE(opens, 1);
    // One read at the start and one more for each full second: a loop of 0.4 s allows 1 open, one
    // of 2.3 s allows 3.
    EXPECT_LE(opens, 1 + clock.elapsed() / 1000);

    writeFile(table, "serial               /dev/ttyS       1 3-5 serial\n");
    // Waits up to 3 s, longer than the second for which the old table may still be used.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return TtyDevice::isTerminalDevice("/dev/null", proc.path()); }, 3000));
    EXPECT_FALSE(TtyDevice::isTerminalDevice(pty.slavePath(), proc.path()));
}

// Sets up a device list of one system device, ttyX0, taken from the environment variable, and a
// link to a live pseudo-terminal that the tests add by name. The variable and the enumerator
// belong to the whole process, so TearDown clears both.
class NamedPaths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.isValid());
        ASSERT_TRUE(dir.isValid());
        linkPath = dir.path() + "/x";
        ASSERT_TRUE(QFile::link(pty.slavePath(), linkPath));
        qputenv("BRENVALE_TEST_SERIAL_DEVICES", "ttyX0");
        SerialDeviceList::setEnumerator({});
    }
    void TearDown() override
    {
        qunsetenv("BRENVALE_TEST_SERIAL_DEVICES");
        SerialDeviceList::setEnumerator({});
    }
    // Enumerates afresh at each call, so a test sees devices come and go between two calls.
    QStringList names() const
    {
        QStringList out;
        for (const Platform::SerialDeviceInfo &device : SerialDeviceList::enumerate().devices)
            out << device.name;
        return out;
    }

    PtyPair pty;
    QTemporaryDir dir;
    QString linkPath;
};

TEST_F(NamedPaths, ANamedTerminalIsListedWhileItExists)
{
    EXPECT_EQ(names(), QStringList{"ttyX0"});
    EXPECT_TRUE(SerialDeviceList::addNamedPath(linkPath));
    EXPECT_TRUE(SerialDeviceList::addNamedPath(linkPath)); // once only
    for (int scan = 0; scan < 3; ++scan) {
        EXPECT_EQ(names(), (QStringList{"ttyX0", linkPath}));
        EXPECT_EQ(SerialDeviceList::count(), 2);
    }
    // Index 1, because named paths follow the devices the system lists.
    const Platform::SerialDeviceInfo named = SerialDeviceList::enumerate().devices.at(1);
    EXPECT_EQ(named.path, linkPath);
    EXPECT_EQ(named.inputDriverName, "pty_slave");
    EXPECT_EQ(named.ratedSpeed, 0);
    // The path goes (a closed pseudo-terminal's number may be handed out again at once).
    ASSERT_TRUE(QFile::remove(linkPath));
    // No call takes the path off the list: that it no longer exists is enough.
    EXPECT_EQ(names(), QStringList{"ttyX0"});
    EXPECT_EQ(SerialDeviceList::count(), 1);
}

// Covers a device that is no terminal, directly and through a link, then a directory, a relative
// path, a missing path and an empty one.
TEST_F(NamedPaths, OnlyAbsolutePathsOfTerminalsAreTaken)
{
    QFile::link("/dev/null", dir.path() + "/null");
    for (const QString &path : {QString("/dev/null"), dir.path() + "/null", dir.path(),
                                QString("pts/0"), QString("/dev/nothing"), QString()})
        EXPECT_FALSE(SerialDeviceList::addNamedPath(path)) << path.toStdString();
    EXPECT_EQ(names(), QStringList{"ttyX0"});
}

// A path that leads to a device the system lists already does not list it a second time.
TEST_F(NamedPaths, ADeviceTheSystemListsIsNotListedTwice)
{
    const QString slave = pty.slavePath();
    // The path is captured by value because the enumerator stays set until TearDown, after this
    // test's locals are gone.
    SerialDeviceList::setEnumerator([slave] {
        Platform::SerialDeviceInfo device;
        device.name = "ttyP";
        device.path = slave;
        return SerialDeviceList::Enumeration{{device}, false};
    });
    EXPECT_TRUE(SerialDeviceList::addNamedPath(linkPath));
    // The link and the listed path differ as strings but lead to one device, so the system's entry
    // stands alone. Adding the path still succeeds.
    EXPECT_EQ(names(), QStringList{"ttyP"});
    EXPECT_EQ(SerialDeviceList::count(), 1);
}

} // namespace
