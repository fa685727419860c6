/*
 * Checks that number settings stay inside the limits held in the key table, from the table itself
 * to values read from text. One test pins the limits of chosen keys, two loops walk over the whole
 * key table, and the last tests give worked values and the clamping of single numbers. Text goes
 * through a fresh map each time, so one value cannot affect the next.
 */
#include "core/SettingsKeyTable.h"
#include "core/SettingsMap.h"
#include "core/SettingsReader.h"
#include "settings/SettingsValue.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

QVariant applied(const QString &text, SettingId id)
{
    SettingsMap map;
    // Empty text puts the defaults in place first, so a key that the second text fails to set
    // reads as its default.
    SettingsReader::apply(QString(), map);
    SettingsReader::apply(text, map);
    return map.settingValue(id);
}

bool isNumeric(const SettingKey &key)
{
    return key.form == SettingForm::Integer || key.form == SettingForm::Real;
}

} // namespace

// The limits of the options dialog's fields, in the settings' own units.
TEST(SettingLimits, NumericKeysCarryTheirFieldLimits)
{
    struct Row
    {
        SettingId id;
        double min;
        double max;
    };
    // Every limit in the table is a whole number that a double holds exactly, so comparing with
    // EXPECT_EQ needs no tolerance.
    constexpr double intMax = std::numeric_limits<int>::max();
    const Row rows[] = {
        {SettingId::BaudRate, 1, 100000000},
        {SettingId::ConnectionTimeout, 1, 3600},
        {SettingId::FormatTABtextColumnWidth, 0, 32},
        {SettingId::ReplaceSpacesWithTABthreshold, 0, 32},
        {SettingId::TABSpaces, 0, 32},
        {SettingId::RXBufferSize, 1, intMax},
        {SettingId::TXCharDelay, 0, 10000000},
        {SettingId::TXLineDelay, 0, 10000000},
        {SettingId::TXPacketDelay, 0, 10000000},
        {SettingId::RemoteEchoTimeout, 0, 10000000},
        {SettingId::TXPacketSize, 1, 1048576},
        {SettingId::TextFontSize, 0, 999},
        {SettingId::InputFontSize, 0, 999},
        {SettingId::HexFontSize, 0, 999},
        {SettingId::AutoReconnectDelay, 0, 10000},
        {SettingId::RefreshInterval, 10, 10000},
        {SettingId::ChartXDataColumn, 1, intMax},
        {SettingId::ChartNoOfDatapoints, 1, 1000},
        {SettingId::ChartXAxisScaleRatio, 1, 86400},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(SettingsKeyTable::key(row.id).name.toStdString());
        EXPECT_EQ(settingLimits(row.id).min, row.min);
        EXPECT_EQ(settingLimits(row.id).max, row.max);
    }
}

TEST(SettingLimits, EveryNumericDefaultLiesInsideItsLimits)
{
    for (const SettingKey &key : SettingsKeyTable::keys()) {
        // The baud rate is picked out by its word family, because isNumeric looks only at the form
        // of a key.
        if (!isNumeric(key) && key.words != SettingWords::BaudRate)
            continue;
        SCOPED_TRACE(key.name.toStdString());
        EXPECT_TRUE(key.limits.contains(key.defaultValue.toDouble()));
        EXPECT_LE(key.limits.min, key.limits.max);
    }
}

// Every number read from settings text ends inside its key's limits, whatever the text says.
TEST(SettingLimits, SettingsTextNeverPassesAValueOutsideTheLimits)
{
    // The values go past 32 bits, past any integer type, and to zero and just below it, where a
    // lower limit of 0 or 1 must hold.
    const char *values[] = {"200000000", "-200000000", "99999999999999", "-1e300",
                            "1e300",     "0",          "-0.5",           "&hFFFFFFFF"};
    for (const SettingKey &key : SettingsKeyTable::keys()) {
        if (!isNumeric(key))
            continue;
        for (const char *value : values) {
            const QString text = key.name + QStringLiteral(" = ") + QLatin1String(value);
            SCOPED_TRACE(text.toStdString());
            const double read = applied(text, key.id).toDouble();
            EXPECT_TRUE(key.limits.contains(read)) << read;
        }
    }
}

TEST(SettingLimits, ValuesOutsideAreHeldToTheNearestLimit)
{
    struct Case
    {
        const char *line;
        SettingId id;
        QVariant expected;
    };
    // Too high becomes the maximum and too low the minimum: a timeout of 3000000 becomes 3600 and
    // one of 0 becomes 1. RXBufferSize ends at 2147483647, so that it still fits an int.
    const Case cases[] = {
        {"FormatTABtextColumnWidth = 200000000", SettingId::FormatTABtextColumnWidth, qint64(32)},
        {"FormatTABtextColumnWidth = -5", SettingId::FormatTABtextColumnWidth, qint64(0)},
        {"FormatTABtextColumnWidth = 12", SettingId::FormatTABtextColumnWidth, qint64(12)},
        {"ConnectionTimeout = 3000000", SettingId::ConnectionTimeout, qint64(3600)},
        {"ConnectionTimeout = 0", SettingId::ConnectionTimeout, qint64(1)},
        {"RefreshInterval = 1", SettingId::RefreshInterval, qint64(10)},
        {"TXCharDelay = -3.7", SettingId::TXCharDelay, qint64(0)},
        {"TXPacketSize = 0", SettingId::TXPacketSize, qint64(1)},
        {"RemoteEchoTimeout = 3000000000", SettingId::RemoteEchoTimeout, qint64(10000000)},
        {"TextFontSize = 100000", SettingId::TextFontSize, qint64(999)},
        {"ChartNoOfDatapoints = 5000", SettingId::ChartNoOfDatapoints, qint64(1000)},
        {"ChartXAxisScaleRatio = 0", SettingId::ChartXAxisScaleRatio, 1.0},
        {"ChartXAxisScaleRatio = 60", SettingId::ChartXAxisScaleRatio, 60.0},
        {"ChartYLimitMin = -2.5", SettingId::ChartYLimitMin, -2.5},
        {"BaudRate = 4000000000", SettingId::BaudRate, qint64(100000000)},
        {"RXBufferSize = 99999999999", SettingId::RXBufferSize,
         qint64(std::numeric_limits<int>::max())},
    };
    for (const Case &c : cases)
        EXPECT_EQ(applied(QString::fromLatin1(c.line), c.id), c.expected) << c.line;
}

TEST(SettingLimits, KeysWithoutNumbersAreWideOpen)
{
    const SettingLimits &text = settingLimits(SettingId::ChartTitle);
    // lowest() is the most negative double, whereas min() would be the smallest positive normal
    // one, so a text key's range takes in every finite number.
    EXPECT_EQ(text.min, std::numeric_limits<double>::lowest());
    EXPECT_EQ(text.max, std::numeric_limits<double>::max());
    EXPECT_EQ(settingLimits(SettingId::TABSpaces).clamp(qint64(40)), 32);
    // NaN is neither below nor above a limit, so comparisons alone would let it through. It has to
    // be turned into a number, here 0.
    EXPECT_EQ(settingLimits(SettingId::TABSpaces).clamp(std::numeric_limits<double>::quiet_NaN()),
              0.0);
}
