// A setting is its row and its field: a table with one row more than the program's reaches the new
// field through settings text, defaults and the automation get/set with no other line.
#include "core/SettingRow.h"
#include "core/SettingsBinding.h"
#include "core/SettingsReader.h"
#include "core/SettingsWriter.h"
#include "settings/SettingsText.h"

#include <gtest/gtest.h>

namespace {

// The setting a test adds, in a group of its own.
struct BellSettings
{
    int BellVolume{};
};

struct ExtendedSettings : TerminalSettings
{
    BellSettings bell;
};

// The program's rows and the added one: its row, bound to its field, and no enumerator.
const SettingsKeyTable &extendedTable()
{
    static const SettingsKeyTable table = [] {
        SettingsTableBuilder t;
        t.rows = SettingsKeyTable::keys();
        t.integer(SettingId::Count, "BellVolume", 7, {0, 10})
            .in(&ExtendedSettings::bell, &BellSettings::BellVolume);
        return SettingsKeyTable(t.rows);
    }();
    return table;
}

// The window's kind of settings access, holding its fields in an extended value.
struct Extended
{
    ExtendedSettings held;
    SettingsBinding access;

    Extended()
    {
        extendedTable().setDefaults(held);
        access.keepFieldsIn(&held);
    }

    QString text() const { return SettingsWriter::compose(access, true, true, extendedTable()); }
    void apply(const QString &text) { SettingsReader::apply(text, access, extendedTable()); }
};

} // namespace

TEST(AddingASetting, TheRowGivesTheDefaultAndEmptyTextRestoresIt)
{
    Extended e;
    EXPECT_EQ(e.held.bell.BellVolume, 7);
    EXPECT_EQ(e.held.connection.BaudRate, 9600); // the program's rows still apply
    e.held.bell.BellVolume = 3;
    e.apply(QString()); // factory defaults
    EXPECT_EQ(e.held.bell.BellVolume, 7);
}

TEST(AddingASetting, SettingsTextReachesTheFieldAndIsWrittenFromIt)
{
    struct Case
    {
        const char *line;
        int held;
    };
    const Case cases[] = {
        {"BellVolume = 4", 4},
        {"bellvolume = 2", 2},   // names match without regard to letter case
        {"BellVolume = 99", 10}, // held to the row's limits
        {"BellVolume = -5", 0},
    };
    for (const Case &c : cases) {
        Extended e;
        e.apply(QString::fromLatin1(c.line) + "\nBaudRate = 1200");
        EXPECT_EQ(e.held.bell.BellVolume, c.held) << c.line;
        EXPECT_EQ(e.held.connection.BaudRate, 1200) << c.line;
        const QStringList lines = e.text().split(u'\n');
        EXPECT_EQ(lines.last(), QStringLiteral("BellVolume = %1").arg(c.held)) << c.line;
        EXPECT_TRUE(lines.contains("BaudRate = 1200")) << c.line;
    }
}

TEST(AddingASetting, TheAutomationGetAndSetReachIt)
{
    Extended e;
    // What ParameterExists, SetParameter and GetParameter do, on the extended table.
    ASSERT_TRUE(SettingsWriter::parameterExists(e.access, "BellVolume", extendedTable()));
    e.apply(SettingsText::parameterLine("BellVolume", "5"));
    EXPECT_EQ(e.held.bell.BellVolume, 5);
    EXPECT_EQ(SettingsText::parameterValue(e.text(), "BellVolume"), "5");
    EXPECT_EQ(e.access.value(*extendedTable().findRow(u"BellVolume")), qint64(5));

    // The program's own table knows nothing of it.
    EXPECT_EQ(SettingsKeyTable::find(u"BellVolume"), nullptr);
    EXPECT_FALSE(SettingsWriter::parameterExists(e.access, "BellVolume"));
    EXPECT_FALSE(SettingsWriter::compose(e.access, true, true).contains("BellVolume"));
}

TEST(AddingASetting, EveryRowOfTheProgramNamesItsField)
{
    for (const SettingKey &key : SettingsKeyTable::keys()) {
        EXPECT_TRUE(key.field) << key.name.toStdString();
        EXPECT_TRUE(key.field.set && key.field.addEntry) << key.name.toStdString();
    }
}
