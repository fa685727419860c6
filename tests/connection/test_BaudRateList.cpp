/*
 * Checks how the list of baud rates is built from a fixed table, an optional baudrates.ini and a
 * window's custom rate, and how rates convert to and from stored serial values. The tests that
 * look for a file use a temporary program folder and a temporary configuration folder, so a file
 * exists only where the test wrote one. The remaining tests call the conversions directly and
 * touch no files.
 */
#include "common/BaudRateList.h"

#include "TempConfigHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// QFile creates no folders, so callers run mkpath for the configuration folder first. A failing
// ASSERT leaves only this helper; the calling test goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(BaudRateList, BuiltInRatesWithoutFile)
{
    QTemporaryDir program;
    TempConfigHome home;
    const QList<int> expected{300,  600,   1200,  1800,  2400,  3600,  4800,   7200,
                              9600, 14400, 19200, 28800, 38400, 57600, 115200, 230400};
    EXPECT_EQ(BaudRateList::GetBaudrates(program.path(), home.appFolder()), expected);
    EXPECT_EQ(BaudRateList::builtInRates(), expected);
}

TEST(BaudRateList, FileRatesAreSortedInWithDuplicates)
{
    QTemporaryDir program;
    TempConfigHome home;
    QDir().mkpath(home.appFolder());
    // The 16 built-in rates plus 76800, 9600, 9600.7 cut to 9600, and 250000 make the 20 expected
    // below. The lone \r has to end a line too, or the third 9600 would be lost with "fast".
    writeFile(home.appFolder() + "/baudrates.ini", "76800\r\n9600\r\n\n0\n-300\nfast\r9600.7\n0.5\n"
                                                   "  250000\n99999999999\n");
    const QList<int> rates = BaudRateList::GetBaudrates(program.path(), home.appFolder());
    ASSERT_EQ(rates.size(), 20);
    EXPECT_EQ(rates.count(9600), 3);
    EXPECT_TRUE(std::is_sorted(rates.begin(), rates.end()));
    EXPECT_EQ(rates.indexOf(76800), rates.indexOf(57600) + 1);
    EXPECT_EQ(rates.last(), 250000);
    EXPECT_FALSE(rates.contains(0));
}

TEST(BaudRateList, ProgramFolderFileWins)
{
    QTemporaryDir program;
    TempConfigHome home;
    QDir().mkpath(home.appFolder());
    writeFile(program.path() + "/baudrates.ini", "31250\n");
    writeFile(home.appFolder() + "/baudrates.ini", "76800\n");
    const QList<int> rates = BaudRateList::GetBaudrates(program.path(), home.appFolder());
    EXPECT_TRUE(rates.contains(31250));
    EXPECT_FALSE(rates.contains(76800));
}

TEST(BaudRateList, RatesFromTextRefusesRatesBelowOne)
{
    const struct
    {
        const char *line;
        int rate; // 0: refused
    } cases[] = {{"9600", 9600}, {"9600.7", 9600}, {" 4800 baud", 4800}, {"1", 1}, {"1.9", 1},
                 {"0.5", 0},     {"0", 0},         {"-9600", 0},         {"", 0},  {"abc", 0},
                 {"1e3", 1000},  {"4294967296", 0}};
    for (const auto &c : cases) {
        const QList<int> rates = BaudRateList::ratesFromText(QString::fromUtf8(c.line));
        if (c.rate == 0)
            EXPECT_TRUE(rates.isEmpty()) << c.line;
        else
            EXPECT_EQ(rates, QList<int>{c.rate}) << c.line;
    }
}

TEST(BaudRateList, WindowListAddsCustomRateOnce)
{
    const QList<int> app = BaudRateList::builtInRates();
    const QList<int> withCustom = BaudRateList::windowRates(app, 31250);
    ASSERT_EQ(withCustom.size(), 17);
    EXPECT_EQ(withCustom.indexOf(31250), withCustom.indexOf(28800) + 1);
    EXPECT_EQ(BaudRateList::windowRates(app, -1), app);
    EXPECT_EQ(BaudRateList::windowRates(app, 0), app);
    EXPECT_EQ(BaudRateList::windowRates(app, 9600), app);
}

TEST(BaudRateList, CodesAndSerialValues)
{
    const QList<int> &builtIn = BaudRateList::builtInRates();
    for (int code = 0; code < 16; ++code) {
        EXPECT_EQ(BaudRateList::rateCode(builtIn[code]), code);
        EXPECT_EQ(BaudRateList::rateForSerialValue(code), builtIn[code]);
        EXPECT_EQ(BaudRateList::GetSerialBaudRate(builtIn[code], {}), code);
    }
    EXPECT_EQ(BaudRateList::rateCode(31250), -1);
    const QList<int> window = BaudRateList::windowRates(builtIn, 31250);
    // The window's list has 31250 at index 12, which moves 230400 to index 16, yet its value stays
    // 15: codes come from the built-in table. A custom rate is its own value, and one the list
    // lacks falls back to 8, the code of 9600.
    EXPECT_EQ(BaudRateList::GetSerialBaudRate(9600, window), 8);
    EXPECT_EQ(BaudRateList::GetSerialBaudRate(230400, window), 15);
    EXPECT_EQ(BaudRateList::GetSerialBaudRate(31250, window), 31250);
    EXPECT_EQ(BaudRateList::GetSerialBaudRate(31250, builtIn), 8);
    EXPECT_EQ(BaudRateList::rateForSerialValue(31250), 31250);
    EXPECT_EQ(BaudRateList::rateForSerialValue(250000), 250000);
}

} // namespace
