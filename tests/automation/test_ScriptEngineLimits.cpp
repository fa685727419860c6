// Settings set through automation with values beyond their range.
#include "AutomationFixture.h"
#include "core/TerminalCore.h"

#include "core/SettingsKeyTable.h"
#include "settings/SettingsValue.h"
#include "terminal/window/winTerm.h"

namespace {

bool isNumeric(const SettingKey &key)
{
    return key.form == SettingForm::Integer || key.form == SettingForm::Real ||
           key.words == SettingWords::BaudRate;
}

// The value a setting reads back as, in the units of its limits.
double readBack(ScriptEngine &engine, qint64 id, const QString &name)
{
    return SettingsValue::numericParse(engine.GetParameter(id, name));
}

} // namespace

TEST_F(AutomationTest, NumbersBeyondASettingsRangeAreHeldToTheNearestLimit)
{
    winTerm *window = openWindow();
    const qint64 id = idOf(window);
    app().SuppressDialogs = true;
    int checked = 0;
    for (const SettingKey &key : SettingsKeyTable::keys()) {
        if (!isNumeric(key) || !window->ParameterExists(key.name))
            continue;
        const bool whole = key.form != SettingForm::Real;
        // Within the limits a value stays as it is; beyond them it is held to the nearest one.
        const auto held = [&](const char *text) {
            const QString value = QString::fromLatin1(text);
            return whole ? double(key.limits.clamp(SettingsValue::toInteger(value)))
                         : key.limits.clamp(SettingsValue::numericParse(value));
        };
        for (const char *huge : {"9223372036854775808", "1e308", "1e400"}) {
            EXPECT_TRUE(engine().SetParameter(id, key.name, QString::fromLatin1(huge)));
            const double stored = readBack(engine(), id, key.name);
            EXPECT_EQ(stored, held(huge)) << qPrintable(key.name) << " " << huge;
            EXPECT_GE(stored, std::min(key.limits.max, 1e18))
                << qPrintable(key.name) << " " << huge;
        }
        for (const char *tiny : {"-9223372036854775809", "-1e308"}) {
            // The baud rate has no rate below 1: such a number is refused and the rate kept.
            const bool rate = key.words == SettingWords::BaudRate;
            const double before = readBack(engine(), id, key.name);
            EXPECT_EQ(engine().SetParameter(id, key.name, QString::fromLatin1(tiny)), !rate);
            const double stored = readBack(engine(), id, key.name);
            EXPECT_EQ(stored, rate ? before : held(tiny)) << qPrintable(key.name) << " " << tiny;
            if (!rate) {
                EXPECT_LE(stored, std::max(key.limits.min, -1e18)) << qPrintable(key.name);
            }
        }
        // Infinity and text that is no number are refused: never the far end, nor the least.
        const double before = readBack(engine(), id, key.name);
        for (const char *text : {"inf", "+Infinity", "INF bytes", "-inf", "-INFINITY", "NaN"}) {
            EXPECT_FALSE(engine().SetParameter(id, key.name, QString::fromLatin1(text)))
                << qPrintable(key.name) << " " << text;
            EXPECT_EQ(readBack(engine(), id, key.name), before) << qPrintable(key.name);
        }
        ++checked;
    }
    EXPECT_GE(checked, 10);
}

TEST_F(AutomationTest, AHugeReceiveBufferSizeKeepsWhatTheBufferHolds)
{
    winTerm *window = openWindow();
    const qint64 id = idOf(window);
    app().SuppressDialogs = true;
    window->core().RXBuffer()->Append("kept bytes");
    ASSERT_EQ(engine().LookAhead(id), "kept bytes");
    const qint64 before = window->core().RXBuffer()->Size();
    for (const char *huge : {"9223372036854775808", "1e308"}) {
        EXPECT_TRUE(engine().SetParameter(id, "RXBufferSize", QString::fromLatin1(huge)));
        EXPECT_GE(window->core().RXBuffer()->Size(), before) << huge;
        EXPECT_EQ(engine().LookAhead(id), "kept bytes") << huge;
    }
    EXPECT_TRUE(engine().SetParameter(id, "RXBufferSize", "12000"));
    EXPECT_EQ(window->core().RXBuffer()->Size(), 12000);
    EXPECT_EQ(engine().LookAhead(id), "kept bytes");
}
