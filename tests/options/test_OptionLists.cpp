/*
 * Checks the functions that build the rows of the option menus and find a stored value among them,
 * with no window or dialog involved. Rows are plain texts, and fixed entries and separators stand
 * between or after the values. A value's row can therefore differ from its place in the source
 * list, and the lookup functions allow for that. Ports are found by the first word of their row,
 * macros by their label.
 */
#include "connection/PortObject.h"
#include "options/OptionLists.h"

#include <gtest/gtest.h>

namespace {

// Makes a port whose driver names are derived from its name, with both speeds set. The maker and
// product stay empty unless given, so a test can see what is then left out.
PortObject port(const QString &name, const QString &manufacturer = {}, const QString &product = {})
{
    Platform::SerialDeviceInfo info;
    info.name = name;
    info.inputDriverName = "/dev/in-" + name;
    info.outputDriverName = "/dev/out-" + name;
    info.ratedSpeed = 115200;
    info.maximumSpeed = 3000000;
    info.manufacturer = manufacturer;
    info.description = product;
    return PortObject(info);
}

} // namespace

TEST(OptionLists, PortRows)
{
    const QString sep;
    // With no ports and nothing chosen, the fixed rows are still there.
    EXPECT_EQ(OptionLists::portRows({}, {}, {}),
              QStringList({"Custom...", sep, "TCP Connection...", sep, "NULL Device"}));
    // Catalogue ports come first, with the maker in brackets when known. The device path follows
    // them, and the network endpoint stands just above "TCP Connection...".
    EXPECT_EQ(OptionLists::portRows({port("ttyUSB0", "FTDI"), port("ttyS0")}, "/dev/pts/4",
                                    "TCP:10.0.0.5:23"),
              QStringList({"ttyUSB0 (FTDI)", "ttyS0", "/dev/pts/4", "Custom...", sep,
                           "TCP:10.0.0.5:23", "TCP Connection...", sep, "NULL Device"}));
    // An endpoint that a catalogue port bears as its name is listed once.
    EXPECT_EQ(
        OptionLists::portRows({port("TCP:1.2.3.4:5")}, {}, "tcp:1.2.3.4:5"),
        QStringList({"TCP:1.2.3.4:5", "Custom...", sep, "TCP Connection...", sep, "NULL Device"}));
}

TEST(OptionLists, RowsStandForTheirFirstWord)
{
    // The rows are "ttyUSB0 (FTDI)", "/dev/my port", "Custom...", a separator, "TCP
    // Connection...", a separator and "NULL Device", which puts NULL at 6.
    const QStringList rows = OptionLists::portRows({port("ttyUSB0", "FTDI")}, "/dev/my port", {});
    const struct
    {
        // The name must equal the whole first word, in any letter case. "/dev/my" therefore finds
        // row 1 while "/dev/my port" finds nothing, and an empty name does not match a separator.
        QString name;
        int row;
    } cases[] = {{"ttyUSB0", 0}, {"TTYUSB0", 0},       {"FTDI", -1}, {"NULL", 6},
                 {"/dev/my", 1}, {"/dev/my port", -1}, {"", -1},     {"Custom...", 2}};
    for (const auto &c : cases)
        EXPECT_EQ(OptionLists::rowOfPort(rows, c.name), c.row) << c.name.toStdString();
    EXPECT_EQ(OptionLists::firstWord("NULL Device"), "NULL");
    EXPECT_EQ(OptionLists::firstWord("TCPSERVER:502"), "TCPSERVER:502");
}

TEST(OptionLists, PortInformation)
{
    EXPECT_EQ(
        OptionLists::portInformation(port("ttyUSB0", "FTDI", "FT232R USB UART")),
        QStringList({"Input Driver Name: /dev/in-ttyUSB0", "Output Driver Name: /dev/out-ttyUSB0",
                     "Rated Speed: 115200", "Maximum Speed: 3000000",
                     "Description: FT232R USB UART", "Manufacturer: FTDI"}));
    // Of the six lines, the description and the manufacturer drop out when empty, leaving two
    // drivers and two speeds.
    EXPECT_EQ(OptionLists::portInformation(port("ttyS0")).size(), 4);
    // What the system does not tell is left out: no driver, no speed of 0.
    Platform::SerialDeviceInfo bare;
    bare.name = "ttyX";
    bare.inputDriverName = "pty_slave";
    bare.outputDriverName = "pty_slave";
    EXPECT_EQ(OptionLists::portInformation(PortObject(bare)),
              QStringList({"Input Driver Name: pty_slave", "Output Driver Name: pty_slave"}));
    // Each line is left out by itself, so a description can stand alone.
    bare.inputDriverName.clear();
    bare.outputDriverName.clear();
    bare.description = "CP2102 USB to UART Bridge Controller";
    EXPECT_EQ(OptionLists::portInformation(PortObject(bare)),
              QStringList{"Description: CP2102 USB to UART Bridge Controller"});
}

TEST(OptionLists, RateSizeAndEncodingRows)
{
    EXPECT_EQ(OptionLists::baudRateRows({9600, 115200}),
              QStringList({"9600", "115200", "-", "Custom..."}));
    EXPECT_EQ(OptionLists::baudRateRows({}), QStringList({"-", "Custom..."}));
    const QList<int> fixed{0,  8,  9,  10, 11, 12, 13, 14, 16, 18,
                           20, 24, 30, 36, 48, 64, 72, 96, 144};
    // Sizes that are already standard add nothing, and the repeated 0 is listed once.
    EXPECT_EQ(OptionLists::fontSizes({12, 10, 13, 0, 0, 0}), fixed);
    // 15 and 17 are sorted in and 12 is not doubled: 19 + 2 = 21 sizes.
    EXPECT_EQ(OptionLists::fontSizes({15, 12, 17}),
              QList<int>({0,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                          18, 20, 24, 30, 36, 48, 64, 72, 96, 144}));
    EXPECT_EQ(OptionLists::fontSizeRows({0, 12}), QStringList({"0", "12", "-", "Other..."}));
    // A separator follows the first five encodings, so the sixth, at index 5, is shown in row 6.
    EXPECT_EQ(OptionLists::encodingRows(
                  {"SystemDefault", "MacRoman", "WindowsANSI", "UTF8", "ASCII", "DOSArabic"}),
              QStringList(
                  {"SystemDefault", "MacRoman", "WindowsANSI", "UTF8", "ASCII", "", "DOSArabic"}));
    EXPECT_EQ(OptionLists::encodingRow(3), 3);
    EXPECT_EQ(OptionLists::encodingRow(4), 4);
    EXPECT_EQ(OptionLists::encodingRow(5), 6);
}

TEST(OptionLists, MacroRows)
{
    EXPECT_EQ(OptionLists::macroRows({}), QStringList({"None"}));
    // "None" and the empty row come first, so a macro's row is its index plus 2: "Init" at index 1
    // is row 3.
    EXPECT_EQ(OptionLists::macroRows({"Reset", "Init"}),
              QStringList({"None", "", "Reset", "Init"}));
    EXPECT_EQ(OptionLists::macroRow({"Reset", "Init"}, "init"), 3);
    // No label is empty here, so the empty choice means None, row 0. In the last case a macro does
    // have an empty label, and it wins over None with row 0 + 2 = 2.
    EXPECT_EQ(OptionLists::macroRow({"Reset", "Init"}, ""), 0);
    EXPECT_EQ(OptionLists::macroRow({"Go", "Go"}, "Go"), 3); // the later one
    EXPECT_EQ(OptionLists::macroRow({"", "Init"}, ""), 2);   // an empty label matches
}
