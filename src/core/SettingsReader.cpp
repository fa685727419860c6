/*
 * Turns settings text into calls on a SettingsAccess. apply() splits the text into lines, and
 * applyValue() finds the row of each key, lets applySpecial() take the keys with side effects or
 * extra checks, and sends the rest through formValue(). Keys without a row go to applyLegacy().
 * accepts() judges a value with the same helpers but stores nothing. The forwarding lists are
 * aligned after the last line, since the lists come from separate keys and may differ in length
 * until then.
 */
#include "core/SettingsReader.h"

#include "core/SettingsAccess.h"
#include "core/SettingsKeyTable.h"
#include "settings/SettingsConversions.h"
#include "settings/SettingsText.h"
#include "settings/SettingsValue.h"
#include "stores/EncodingsStore.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

using namespace SettingsValue;
using SettingsConversions::c_str2bool;

// Converts by the form of the key. This is more than a conversion for a baud rate: a new custom
// rate is also added to the settings' list.
QVariant formValue(const SettingKey &key, const QString &value, SettingsAccess &settings)
{
    switch (key.form) {
    case SettingForm::Boolean:
        return c_str2bool(value);
    case SettingForm::Integer:
        // Out-of-range numbers are held to the limits of their field in the options dialog: a
        // huge TAB column width or refresh interval must never reach the views or timers.
        return key.limits.clamp(toInteger(value));
    case SettingForm::Real:
        return key.limits.clamp(numericParse(value));
    case SettingForm::Hex:
    case SettingForm::SpacedHex:
        return hexBytes(value);
    case SettingForm::List:
        return listValue(value);
    case SettingForm::Colour:
        return colourValue(value);
    case SettingForm::Word: {
        if (key.words != SettingWords::BaudRate)
            return SettingsConversions::valueFor(key.words, value);
        // The reading depends on the rates listed at this moment. The rate is clamped before it is
        // added, so the list and the stored value hold the same number.
        auto reading = SettingsConversions::c_BaudRate_str2val(value, settings.baudRates());
        reading.rate = key.limits.clamp(reading.rate);
        if (reading.newCustomRate)
            settings.addCustomBaudRate(reading.rate);
        return reading.rate;
    }
    default:
        return value;
    }
}

// The index of a trace line: the whole number before its first ":", within the sets a file
// may fill.
std::optional<int> traceIndex(const QString &value)
{
    // "3: Line" gives index 3. Text without a colon, ":x", "-1:x" and "1024:x" give none.
    const qsizetype colon = value.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    bool ok = false;
    const qint64 index = value.first(colon).trimmed().toLongLong(&ok);
    // The range is checked on the 64-bit number, before it is narrowed: 4294967296 would otherwise
    // become index 0.
    if (!ok || index < 0 || index > SettingsReader::maxTraceIndex)
        return std::nullopt;
    return int(index);
}

void applyTrace(const SettingKey &key, const QString &value, SettingsAccess &settings)
{
    // The text is cut at the same first colon that traceIndex() used, so later colons belong to
    // the entry: "2: a:b" gives index 2 and "a:b". A line without a usable index changes nothing.
    if (const std::optional<int> index = traceIndex(value))
        settings.addEntry(key, *index, value.mid(value.indexOf(u':') + 1).trimmed());
}

// Used both when storing and when checking an encoding, so that a name is judged in the very
// spelling that would be stored. Names other than these two pass through unchanged, letter case
// included.
QString encodingName(const QString &value)
{
    if (value.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("SystemDefault");
    if (value.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("UTF8");
    return value;
}

// Keys whose text names something that must exist; otherwise the key keeps its value.
bool namesWhatExists(const SettingKey &key, const QString &value, const SettingsAccess &settings)
{
    switch (key.id) {
    case SettingId::CapturePath:
        return settings.pathExists(value);
    case SettingId::TextFont:
    case SettingId::HexFont:
        return settings.fontAvailable(value);
    default:
        return true;
    }
}

// The keys that do more than store their value; true when the key was handled here.
bool applySpecial(const SettingKey &key, const QString &value, SettingsAccess &settings,
                  SettingsReader::Result &result)
{
    // A case returns true even when it refuses the value. The setting then stays as it was,
    // formValue() is not tried, and the line still counts as applied.
    switch (key.id) {
    case SettingId::KeywordFormat:
        // These lines carry no index of their own, so -1 is passed in its place.
        settings.addEntry(key, -1, value);
        return true;
    case SettingId::TxMacro:
        // The writer puts out an empty value for an empty macro list; reading that line back must
        // not create a blank macro.
        if (!value.isEmpty())
            settings.addEntry(key, -1, value);
        return true;
    case SettingId::ChartTraceProperties:
        applyTrace(key, value, settings);
        return true;
    case SettingId::WindowPosition: {
        bool ok = false;
        const QRect frame = frameValue(value, &ok);
        // Setting and result change together, and only for a frame that parsed: a malformed later
        // line leaves an earlier valid frame in force.
        if (ok) {
            settings.setValue(key, frame);
            result.windowPositionMarked = true;
            result.windowPosition = frame;
        }
        return true;
    }
    case SettingId::PlainTextEncoding:
        settings.setValue(key, encodingName(value));
        return true;
    case SettingId::CapturePath:
    case SettingId::TextFont:
    case SettingId::HexFont:
        if (namesWhatExists(key, value, settings))
            settings.setValue(key, value);
        return true;
    case SettingId::RXBufferSize:
        // The setting takes the size that resizeReceiveBuffer() returns, which may differ from the
        // clamped size asked for.
        settings.setValue(key, settings.resizeReceiveBuffer(key.limits.clamp(toInteger(value))));
        return true;
    default:
        return false;
    }
}

bool isFrame(const QString &value)
{
    const QStringList parts = value.split(u',');
    // Parts are trimmed first, so "10, 20, 300, 200" passes; three or five numbers do not.
    return parts.size() == 4 && std::all_of(parts.begin(), parts.end(), [](const QString &part) {
               return isNumber(part.trimmed());
           });
}

// A rate below 1 is none: the conversion would read it as the default rate.
bool isBaudRate(const QString &value)
{
    return isNumber(value) && toInteger(value) >= 1;
}

bool isWord(const SettingKey &key, const QString &value)
{
    // Custom rates are allowed, so a baud rate is judged as a number and not against a list of
    // known words.
    if (key.words == SettingWords::BaudRate)
        return isBaudRate(value);
    return SettingsConversions::knowsWord(key.words, value);
}

bool isText(const SettingKey &key, const QString &value, const SettingsAccess &settings)
{
    if (key.id == SettingId::PlainTextEncoding)
        return EncodingsStore::knows(encodingName(value));
    return namesWhatExists(key, value, settings);
}

// Older keys that are read but never written.
bool applyLegacy(const QString &key, const QString &value, SettingsAccess &settings)
{
    auto is = [&](const char *name) {
        return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("EnableEndOfText")) {
        settings.setSettingValue(SettingId::EnableEOT, c_str2bool(value));
    } else if (is("IgnoreRXSignalErrors")) {
        // One old key drives two settings, and a false value clears both.
        settings.setSettingValue(SettingId::IgnoreFramingErrors, c_str2bool(value));
        settings.setSettingValue(SettingId::IgnoreBreakCondition, c_str2bool(value));
    } else if (is("ReduceRefreshRate")) {
        // Only a true value acts here; a false one leaves the interval as an earlier line set it.
        if (c_str2bool(value))
            settings.setSettingValue(SettingId::RefreshInterval, qint64(1000));
    } else if (is("UseMaxRefreshRate")) {
        // The fastest interval the setting allows (the older program's 1 ms is below it).
        if (c_str2bool(value))
            settings.setSettingValue(SettingId::RefreshInterval,
                                     qint64(settingLimits(SettingId::RefreshInterval).min));
    } else {
        // With neither a row nor an old name, the key is unknown and apply() does not count its
        // line.
        return false;
    }
    return true;
}

} // namespace

SettingsReader::Result SettingsReader::apply(const QString &text, SettingsAccess &settings,
                                             const SettingsKeyTable &table)
{
    Result result;
    // Only text without a single character asks for the defaults. Text made of spaces or line ends
    // goes through the line loop instead.
    if (text.isEmpty()) {
        applyFactoryDefaults(settings, table);
    } else {
        QString key;
        QString value;
        for (const QString &line : SettingsText::splitLines(text)) {
            // The order matters: splitLine() fills key and value, which are reused from line to
            // line, so applyValue() may run only after it has succeeded.
            if (SettingsText::splitLine(line, &key, &value) &&
                applyValue(key, value, settings, result, table))
                ++result.linesApplied;
        }
    }
    alignForwardingLists(settings);
    return result;
}

void SettingsReader::applyFactoryDefaults(SettingsAccess &settings, const SettingsKeyTable &table)
{
    // Defaults go straight to setValue(), past the limits and checks of applyValue(), so a default
    // in the table must already have the type and range its field needs.
    for (const SettingKey &key : table.rows()) {
        switch (key.defaultKind) {
        case SettingDefault::Value:
            settings.setValue(key, key.defaultValue);
            break;
        case SettingDefault::PortName:
            // The port name and the capture path are asked of the settings at this moment, as the
            // table holds no fixed value for them.
            settings.setValue(key, settings.defaultPortName());
            break;
        case SettingDefault::CapturePath:
            settings.setValue(key, settings.defaultCapturePath());
            break;
        case SettingDefault::KeptByEmptyText:
            break;
        }
    }
}

bool SettingsReader::applyValue(const QString &key, const QString &value, SettingsAccess &settings,
                                Result &result, const SettingsKeyTable &table)
{
    const SettingKey *entry = table.findRow(key);
    // The table comes first, so an old name is tried only when no row has that key.
    if (!entry)
        return applyLegacy(key, value, settings);
    if (!applySpecial(*entry, value, settings, result))
        settings.setValue(*entry, formValue(*entry, value, settings));
    return true;
}

bool SettingsReader::accepts(const SettingKey &key, const QString &value,
                             const SettingsAccess &settings)
{
    switch (key.form) {
    case SettingForm::Boolean:
        return SettingsConversions::isBoolWord(value);
    case SettingForm::Integer:
    case SettingForm::Real:
        return isNumber(value);
    case SettingForm::Word:
        return isWord(key, value);
    case SettingForm::Hex:
    case SettingForm::SpacedHex:
        return isHexBytes(value);
    case SettingForm::Colour:
        return isColour(value);
    case SettingForm::Frame:
        return isFrame(value);
    case SettingForm::Trace:
        // This is the same test the reader makes, so an index that a settings line could not use
        // is refused here too.
        return traceIndex(value).has_value();
    case SettingForm::Text:
        return isText(key, value, settings);
    case SettingForm::List:
    case SettingForm::Keyword:
    case SettingForm::Macro:
        return true;
    }
    // A form without a case above is refused.
    return false;
}

void SettingsReader::alignForwardingLists(SettingsAccess &settings)
{
    const qsizetype rules =
        settings.settingValue(SettingId::ForwardTerminals).toStringList().size();
    const qsizetype sources =
        settings.settingValue(SettingId::ForwardSources).toStringList().size();
    // Three rules with two sources give R, R, R and T, T, T: the present letters are replaced, not
    // padded. Without rules, or when the numbers match, both lists stay untouched.
    if (rules == 0 || sources == rules)
        return;
    settings.setSettingValue(SettingId::ForwardSources, QStringList(rules, QStringLiteral("R")));
    settings.setSettingValue(SettingId::ForwardDestinations,
                             QStringList(rules, QStringLiteral("T")));
}

QPair<double, double> SettingsReader::hexColumnWidths(double listWidth, const QString &widthsText)
{
    // The text is the first column's share in percent. A width of 600 with "75" gives 450 - 15 =
    // 435 and 150 - 15 = 135, so the two columns together stay 30 pixels narrower than the list.
    const double share = numericParse(widthsText) / 100.0;
    return {listWidth * share - 15, listWidth * (1 - share) - 15};
}
