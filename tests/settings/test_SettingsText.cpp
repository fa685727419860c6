/*
 * Checks the written form of the settings and the helpers that edit such text before it is read.
 * freshSettings() gives a map with fixed defaults; tests change some values, let
 * SettingsWriter::compose turn the map into text, and compare lines or read the text back into a
 * second map. Line counts matter here: a fresh window gives 147 lines, so a newly written key
 * changes several expected numbers as well as the golden file.
 */
#include "SettingsLines.h"
#include "TestFiles.h"
#include "core/SettingsKeyTable.h"
#include "core/SettingsMap.h"
#include "core/SettingsReader.h"
#include "core/SettingsWriter.h"
#include "settings/SettingsText.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using SettingsLines::keywordText;
using SettingsLines::traceText;

namespace {

// Settings of a fresh window with its machine-dependent defaults fixed.
SettingsMap freshSettings()
{
    SettingsMap map;
    map.setDefaultPortName(QStringLiteral("ttyUSB0"));
    map.setDefaultCapturePath(QStringLiteral("/home/user"));
    // Has to follow the two setters above, whose values it copies into the map. Fixed values there
    // keep the text equal to the golden file on any machine.
    SettingsReader::apply(QString(), map);
    return map;
}

QString golden()
{
    QFile file(
        TestFiles::sourcePath(QStringLiteral("tests/settings/data/factory.BrenvaleSettings")));
    // ASSERT_TRUE cannot be used in a function that returns a value. If the file does not open,
    // the text is empty and the comparison in the caller fails too.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

QVariant value(const SettingsMap &map, SettingId id)
{
    return map.settingValue(id);
}

} // namespace

TEST(SettingsKeyTable, OrderMatchesTheIdsAndNamesAreUnique)
{
    const auto &keys = SettingsKeyTable::keys();
    // An id doubles as the position of its key in the table, which the loop below checks, so an
    // enum entry and its table row have to be added at the same place.
    ASSERT_EQ(keys.size(), int(SettingId::Count));
    ASSERT_EQ(keys.size(), 154);
    QSet<QString> names;
    for (int i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(int(keys.at(i).id), i);
        // Keys are matched in any case, so names that differ in case alone count as duplicates.
        names.insert(keys.at(i).name.toLower());
    }
    EXPECT_EQ(names.size(), 154);
    EXPECT_EQ(SettingsKeyTable::find(u"baudrate")->id, SettingId::BaudRate);
    EXPECT_EQ(SettingsKeyTable::find(u"Baud Rate"), nullptr);
    EXPECT_EQ(SettingsKeyTable::find(u"EnableEndOfText"), nullptr); // read, never written
}

TEST(SettingsText, FreshWindowTextEqualsTheGoldenFileLineForLine)
{
    const SettingsMap map = freshSettings();
    const QStringList expected = golden().split(u'\n');
    const QStringList actual = SettingsWriter::compose(map, false, false).split(u'\n');
    // There are fewer lines than the 154 keys, since some, such as an empty TXHistory, are not
    // written.
    ASSERT_EQ(actual.size(), 147);
    // Stops at the shorter text to stay inside both lists; the sizes are compared afterwards.
    for (int i = 0; i < qMin(expected.size(), actual.size()); ++i)
        EXPECT_EQ(actual.at(i), expected.at(i)) << "line " << i + 1;
    EXPECT_EQ(actual.size(), expected.size());
    // An empty macro list still writes one line without a value, unlike an empty KeywordFormat
    // list.
    EXPECT_EQ(actual.at(actual.size() - 4), "TxMacro = ");
}

TEST(SettingsText, FlagsLeaveOutPortAndWindowPosition)
{
    const SettingsMap map = freshSettings();
    const QStringList lines = SettingsWriter::compose(map, true, true).split(u'\n');
    // The full 147 lines less Port and WindowPosition.
    EXPECT_EQ(lines.size(), 145);
    EXPECT_TRUE(lines.first().startsWith("BaudRate = "));
    EXPECT_TRUE(lines.last().startsWith("PreventWindowClosure = "));
    EXPECT_FALSE(SettingsWriter::compose(map, false, false).endsWith(u'\n'));
}

TEST(SettingsText, ConditionalAndRepeatedLines)
{
    SettingsMap map = freshSettings();
    map.setSettingValue(SettingId::TXHistory, QStringList{"ATZ", "AT&F"});
    map.setSettingValue(SettingId::CaptureStartTriggerEnable, true);
    map.setSettingValue(SettingId::CaptureStartTrigger, QStringLiteral("GO"));
    map.appendSettingEntry(SettingId::KeywordFormat, "Text=ERR\tColor=&h00FF0000\tBold=True");
    map.appendSettingEntry(SettingId::TxMacro, "ATZ\\r\tReset");
    map.appendSettingEntry(SettingId::TxMacro, "ATI");
    // Setting trace 1 on an empty list also creates trace 0, so two trace lines are expected
    // below.
    map.setTraceEntry(1, "Label=B");
    map.setSettingValue(SettingId::BaudRate, qint64(12345)); // not in the list
    map.setSettingValue(SettingId::Parity, qint64(2));

    const QString text = SettingsWriter::compose(map, false, false);
    EXPECT_TRUE(text.contains("\nTXHistory = ATZ\tAT&F\n"));
    // The trigger's own line follows its enable line. The stop trigger was not enabled, so its
    // name must not occur at all.
    EXPECT_TRUE(text.contains("\nCaptureStartTriggerEnable = true\nCaptureStartTrigger = GO\n"));
    EXPECT_FALSE(text.contains("CaptureStopTrigger"));
    EXPECT_TRUE(text.contains(
        "\nKeywordFormat = " + keywordText("Text=ERR\tColor=&h00FF0000\tBold=True") + "\n"));
    EXPECT_TRUE(text.contains("\nTxMacro = ATZ\\r\tReset\nTxMacro = ATI\n"));
    EXPECT_TRUE(text.contains("\nChartTraceProperties = 0:" + traceText(0, QString()) +
                              "\nChartTraceProperties = 1:" + traceText(1, "B") + "\n"));
    // The unlisted 12345 set directly gives way to 9600 here, whereas a rate read from text is
    // kept as a custom rate.
    EXPECT_TRUE(text.contains("\nBaudRate = 9600\n"));
    EXPECT_TRUE(text.contains("\nParity = E\n"));

    map.setSettingValue(SettingId::SaveTXHistory, false);
    // The history still has two entries, so it is the setting that keeps the line out. The leading
    // line break in the search stops SaveTXHistory from matching.
    EXPECT_FALSE(SettingsWriter::compose(map, false, false).contains("\nTXHistory ="));
}

TEST(SettingsText, ParameterExistsFollowsTheWrittenLines)
{
    SettingsMap map = freshSettings();
    EXPECT_TRUE(SettingsWriter::parameterExists(map, "BAUDRATE"));
    EXPECT_TRUE(SettingsWriter::parameterExists(map, "Port"));
    EXPECT_TRUE(SettingsWriter::parameterExists(map, "WindowPosition"));
    EXPECT_TRUE(SettingsWriter::parameterExists(map, "TxMacro"));
    EXPECT_FALSE(SettingsWriter::parameterExists(map, "TXHistory")); // history empty
    EXPECT_FALSE(SettingsWriter::parameterExists(map, "KeywordFormat"));
    EXPECT_FALSE(SettingsWriter::parameterExists(map, "CaptureStopTrigger"));
    EXPECT_FALSE(SettingsWriter::parameterExists(map, "EnableEndOfText"));
    EXPECT_FALSE(SettingsWriter::parameterExists(map, ""));
    // Case is ignored but blanks are not trimmed here, while the reader does trim the key of a
    // line.
    EXPECT_FALSE(SettingsWriter::parameterExists(map, " BaudRate"));
    map.setSettingValue(SettingId::TXHistory, QStringList{"x"});
    EXPECT_TRUE(SettingsWriter::parameterExists(map, "txhistory"));
    const QString text = SettingsWriter::compose(map, false, false);
    EXPECT_EQ(SettingsText::parameterValue(text, "textfont"), "Monaco");
}

TEST(SettingsText, ComposeAndApplyRoundTripEveryKey)
{
    // The values are ones that could get lost on the way: equals signs inside a value, letters
    // beyond ASCII, a real without an exact binary form, a NUL byte and a size at its upper limit.
    SettingsMap source = freshSettings();
    source.setSettingValue(SettingId::Port, QStringLiteral("TCP:127.0.0.1:4000"));
    source.setSettingValue(SettingId::StopBits, qint64(-1));
    source.setSettingValue(SettingId::ViewerMode, qint64(3));
    source.setSettingValue(SettingId::TXHistory, QStringList{"a", "b=c"});
    source.setSettingValue(SettingId::ChartTitle, QStringLiteral("Temp = x²"));
    source.setSettingValue(SettingId::ChartXLimitMax, 0.1);
    source.setSettingValue(SettingId::TextFontColor, 0x00123456u);
    source.setSettingValue(SettingId::TerminationString, QByteArray("\x00\xff", 2));
    source.setSettingValue(SettingId::ForwardTerminals, QStringList{"A", "B"});
    source.setSettingValue(SettingId::ForwardSources, QStringList{"RT", "T"});
    source.setSettingValue(SettingId::ForwardDestinations, QStringList{"R", "T"});
    source.setSettingValue(SettingId::WindowPosition, QRect(10, 20, 300, 200));
    source.setSettingValue(SettingId::RXBufferSize, qint64(2147483647LL)); // its largest
    source.appendSettingEntry(SettingId::TxMacro, "héllo\tLabel");
    source.setTraceEntry(0, "Label=T1\tColor=&h00FF0000");

    // Starts from the same defaults as the source, so keys that compose leaves out still compare
    // equal.
    SettingsMap target = freshSettings();
    const SettingsReader::Result result =
        SettingsReader::apply(SettingsWriter::compose(source, false, false), target);
    EXPECT_TRUE(result.windowPositionMarked);
    for (const SettingKey &key : SettingsKeyTable::keys())
        EXPECT_EQ(target.settingValue(key.id), source.settingValue(key.id)) << qPrintable(key.name);
}

TEST(SettingsText, ValuesWithLineBreaksCannotInjectKeys)
{
    SettingsMap source = freshSettings();
    source.setSettingValue(SettingId::ChartTitle, QStringLiteral("x\nAutoConnect = true"));
    source.setSettingValue(SettingId::TXHistory, QStringList{"a\r\nPort = NULL"});
    source.appendSettingEntry(SettingId::TxMacro, "m\rKeepOnTop = true");
    const QString text = SettingsWriter::compose(source, false, false);
    // The fresh 147 lines plus one for TXHistory, which is now filled. The macro takes the place
    // of the empty TxMacro line, so the breaks inside the values add no lines.
    EXPECT_EQ(text.split(u'\n').size(), 148);
    SettingsMap target = freshSettings();
    SettingsReader::apply(text, target);
    EXPECT_FALSE(value(target, SettingId::AutoConnect).toBool());
    EXPECT_FALSE(value(target, SettingId::KeepOnTop).toBool());
    EXPECT_EQ(value(target, SettingId::Port).toString(), "ttyUSB0");
    EXPECT_EQ(value(target, SettingId::ChartTitle).toString(), "x AutoConnect = true");

    // Setting one parameter by automation applies exactly one line.
    SettingsReader::apply(SettingsText::parameterLine("ChartTitle", "y\r\nAutoConnect = true"),
                          target);
    EXPECT_FALSE(value(target, SettingId::AutoConnect).toBool());
    EXPECT_EQ(value(target, SettingId::ChartTitle).toString(), "y AutoConnect = true");
}

TEST(SettingsText, ExtractAndRestoreRepeatedKeys)
{
    QString text = "TxMacro = a\nBaudRate = 1200\n txmacro=b\nTxMacros = c";
    // Takes the matching lines out of text but leaves their line breaks, hence the empty lines in
    // the rest. The key is matched whole and in any case, so txmacro is taken and TxMacros stays.
    const QString taken = SettingsText::extractSettings("TxMacro", text);
    EXPECT_EQ(taken, "TxMacro = a\n txmacro=b");
    EXPECT_EQ(text, "\nBaudRate = 1200\n\nTxMacros = c");

    QString withOwn = "TxMacro = mine";
    // Nothing is added when the text already has a line for the key; otherwise the taken lines go
    // at its end.
    SettingsText::restoreSettings("TxMacro", taken, withOwn);
    EXPECT_EQ(withOwn, "TxMacro = mine");
    QString withoutOwn = "BaudRate = 1\nTxMacro"; // a line without "=" is no line of the key
    SettingsText::restoreSettings("TxMacro", taken, withoutOwn);
    EXPECT_EQ(withoutOwn, "BaudRate = 1\nTxMacro\nTxMacro = a\n txmacro=b");
}

TEST(SettingsText, FileLinesReplaceTheDefaultsRepeatedKeysAsAWhole)
{
    // Repeated keys add entries, so defaults and file simply joined would give d1, d2 and f. The
    // default TxMacro lines are therefore dropped when the file has its own, while for BaudRate
    // the file's 2400 replaces 1200.
    const QString defaults = "TxMacro = d1\nTxMacro = d2\nKeywordFormat = k\nBaudRate = 1200\n"
                             "ChartTitle = D";
    SettingsMap withOwnMacro = freshSettings();
    SettingsReader::apply(SettingsText::layerOnDefaults(defaults, "TxMacro = f\nBaudRate = 2400"),
                          withOwnMacro);
    EXPECT_EQ(value(withOwnMacro, SettingId::TxMacro).toStringList(), QStringList{"f"});
    EXPECT_EQ(value(withOwnMacro, SettingId::KeywordFormat).toStringList(),
              QStringList{keywordText("k")});
    EXPECT_EQ(value(withOwnMacro, SettingId::BaudRate).toLongLong(), 2400);
    EXPECT_EQ(value(withOwnMacro, SettingId::ChartTitle).toString(), "D");

    // With no TxMacro line in the file, both default macros stay.
    SettingsMap withoutMacro = freshSettings();
    SettingsReader::apply(SettingsText::layerOnDefaults(defaults, "ChartTitle = F"), withoutMacro);
    EXPECT_EQ(value(withoutMacro, SettingId::TxMacro).toStringList(), QStringList({"d1", "d2"}));
    EXPECT_EQ(value(withoutMacro, SettingId::ChartTitle).toString(), "F");
}
