/*
 * Follows settings between their text form and the fields of a TerminalSettings value. One table
 * of sample lines serves two routes: reader and writer over a bare SettingsMap, and SetParameter
 * on an open window whose core holds the value. A further test compares a fresh value with the
 * defaults in the key table.
 */
#include "TerminalFactory.h"

#include "core/SettingsMap.h"
#include "core/SettingsReader.h"
#include "core/SettingsWriter.h"
#include "core/TerminalCore.h"
#include "terminal/window/winTerm.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// A setting held in the terminal's settings value: a line of settings text and the field it
// lands in.
struct FieldCase
{
    const char *key;
    const char *value;
    // Reads the field directly from the struct, so the check does not go through the key table's
    // own accessors.
    std::function<QVariant(const TerminalSettings &)> field;
    QVariant expected;
};

// Each text must differ from the default and be spelled as the writer spells it, because the same
// line is looked for in the output. Some are converted on the way: Hex is held as 1, E as 2 and 0D
// as a single carriage return byte.
QList<FieldCase> fieldCases()
{
    using S = TerminalSettings;
    return {
        {"RemoveHighBit", "true", [](const S &s) { return s.rules.RemoveHighBit; }, true},
        {"FormatTABtextColumnWidth", "12",
         [](const S &s) { return s.rules.FormatTABtextColumnWidth; }, 12},
        {"ChartXLimitMax", "25.5", [](const S &s) { return s.chart.ChartXLimitMax; }, 25.5},
        {"ChartTitle", "Volts", [](const S &s) { return s.chart.ChartTitle; }, QString("Volts")},
        {"CaptureAutostart", "true", [](const S &s) { return s.capture.CaptureAutostart; }, true},
        {"CaptureFormat", "Hex", [](const S &s) { return s.capture.CaptureFormat; }, 1},
        {"CaptureTerminationString", "0D",
         [](const S &s) { return s.capture.CaptureTerminationString; }, QByteArray("\r")},
        {"CaptureAutoFilename", "log-%d.txt",
         [](const S &s) { return s.capture.CaptureAutoFilename; }, QString("log-%d.txt")},
        {"BaudRate", "19200", [](const S &s) { return s.connection.BaudRate; }, 19200},
        {"Parity", "E", [](const S &s) { return s.connection.Parity; }, 2},
        {"SkipPortCheck", "true", [](const S &s) { return s.connection.SkipPortCheck; }, true},
        {"InputFontSize", "16", [](const S &s) { return s.view.InputFontSize; }, 16},
        {"HexFontSize", "14", [](const S &s) { return s.view.HexFontSize; }, 14},
        {"AutoRunMacro", "boot", [](const S &s) { return s.macros.AutoRunMacro; }, QString("boot")},
    };
}

TEST(TerminalSettings, AFreshValueHoldsTheDefaultOfEveryRowThatNamesAField)
{
    const TerminalSettings fresh;
    int withField = 0;
    for (const SettingKey &key : SettingsKeyTable::keys()) {
        if (!key.field)
            continue;
        ++withField;
        EXPECT_EQ(key.field.get(fresh), key.defaultValue) << key.name.toStdString();
    }
    // Guards against the loop passing because it skipped nearly everything: at least as many rows
    // as there are samples, 14, must name a field.
    EXPECT_GE(withField, int(fieldCases().size()));
}

TEST(TerminalSettings, SettingsTextReachesTheFieldsAndIsComposedFromThem)
{
    for (const FieldCase &c : fieldCases()) {
        TerminalSettings held;
        SettingsMap map;
        // The map is handed a pointer to held, which is declared first and so outlives it.
        map.keepFieldsIn(&held);
        // Without this a sample equal to the default would pass even if the reader did nothing.
        EXPECT_NE(c.field(held), c.expected) << c.key << ": a fresh value already holds it";
        const QString line = QString::fromLatin1(c.key) + " = " + QString::fromLatin1(c.value);
        SettingsReader::apply(line, map);
        EXPECT_EQ(c.field(held), c.expected) << c.key;
        // Splitting first demands a whole matching line, not a fragment of a longer one.
        EXPECT_TRUE(SettingsWriter::compose(map, true, true).split(u'\n').contains(line)) << c.key;
    }
}

TEST(TerminalSettings, AWindowsSettingsLiveInItsCore)
{
    TerminalFactory factory;
    winTerm *w = factory.open();
    ASSERT_NE(w, nullptr);
    // All samples go to the same window, so the settings pile up from one pass to the next.
    for (const FieldCase &c : fieldCases()) {
        ASSERT_TRUE(w->SetParameter(QString::fromLatin1(c.key), QString::fromLatin1(c.value)))
            << c.key;
        EXPECT_EQ(c.field(w->core().settings()), c.expected) << c.key;
    }
    // A change to the core's value is what the window saves.
    w->core().settings().capture.CaptureAutoFilename = QStringLiteral("night.txt");
    // The newlines on both sides pin the whole line, so a longer name or value cannot match.
    EXPECT_TRUE(w->RetrieveSettings(true, true).contains("\nCaptureAutoFilename = night.txt\n"));
}

} // namespace
