#include "core/SettingsReader.h"

#include "core/SettingsAccess.h"
#include "core/SettingsKeyTable.h"
#include "settings/SettingsConversions.h"
#include "settings/SettingsText.h"
#include "settings/SettingsValue.h"

#include <QStringList>

namespace {

using namespace SettingsValue;
using SettingsConversions::c_str2bool;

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

void applyTrace(const SettingKey &key, const QString &value, SettingsAccess &settings)
{
    const qsizetype colon = value.indexOf(u':');
    if (colon < 0)
        return;
    bool ok = false;
    const qint64 index = value.first(colon).trimmed().toLongLong(&ok);
    if (!ok || index < 0 || index > SettingsReader::maxTraceIndex)
        return;
    settings.addEntry(key, int(index), value.mid(colon + 1).trimmed());
}

QString encodingName(const QString &value)
{
    if (value.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("SystemDefault");
    if (value.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("UTF8");
    return value;
}

// The keys that do more than store their value; true when the key was handled here.
bool applySpecial(const SettingKey &key, const QString &value, SettingsAccess &settings,
                  SettingsReader::Result &result)
{
    switch (key.id) {
    case SettingId::KeywordFormat:
        settings.addEntry(key, -1, value);
        return true;
    case SettingId::TxMacro:
        if (!value.isEmpty())
            settings.addEntry(key, -1, value);
        return true;
    case SettingId::ChartTraceProperties:
        applyTrace(key, value, settings);
        return true;
    case SettingId::WindowPosition: {
        bool ok = false;
        const QRect frame = frameValue(value, &ok);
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
        if (settings.pathExists(value))
            settings.setValue(key, value);
        return true;
    case SettingId::TextFont:
    case SettingId::HexFont:
        if (settings.fontAvailable(value))
            settings.setValue(key, value);
        return true;
    case SettingId::RXBufferSize:
        settings.setValue(key, settings.resizeReceiveBuffer(key.limits.clamp(toInteger(value))));
        return true;
    default:
        return false;
    }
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
        settings.setSettingValue(SettingId::IgnoreFramingErrors, c_str2bool(value));
        settings.setSettingValue(SettingId::IgnoreBreakCondition, c_str2bool(value));
    } else if (is("ReduceRefreshRate")) {
        if (c_str2bool(value))
            settings.setSettingValue(SettingId::RefreshInterval, qint64(1000));
    } else if (is("UseMaxRefreshRate")) {
        // The fastest interval the setting allows (the older program's 1 ms is below it).
        if (c_str2bool(value))
            settings.setSettingValue(SettingId::RefreshInterval,
                                     qint64(settingLimits(SettingId::RefreshInterval).min));
    } else {
        return false;
    }
    return true;
}

} // namespace

SettingsReader::Result SettingsReader::apply(const QString &text, SettingsAccess &settings,
                                             const SettingsKeyTable &table)
{
    Result result;
    if (text.isEmpty()) {
        applyFactoryDefaults(settings, table);
    } else {
        QString key;
        QString value;
        for (const QString &line : SettingsText::splitLines(text)) {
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
    for (const SettingKey &key : table.rows()) {
        switch (key.defaultKind) {
        case SettingDefault::Value:
            settings.setValue(key, key.defaultValue);
            break;
        case SettingDefault::PortName:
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
    if (!entry)
        return applyLegacy(key, value, settings);
    if (!applySpecial(*entry, value, settings, result))
        settings.setValue(*entry, formValue(*entry, value, settings));
    return true;
}

void SettingsReader::alignForwardingLists(SettingsAccess &settings)
{
    const qsizetype rules =
        settings.settingValue(SettingId::ForwardTerminals).toStringList().size();
    const qsizetype sources =
        settings.settingValue(SettingId::ForwardSources).toStringList().size();
    if (rules == 0 || sources == rules)
        return;
    settings.setSettingValue(SettingId::ForwardSources, QStringList(rules, QStringLiteral("R")));
    settings.setSettingValue(SettingId::ForwardDestinations,
                             QStringList(rules, QStringLiteral("T")));
}

QPair<double, double> SettingsReader::hexColumnWidths(double listWidth, const QString &widthsText)
{
    const double share = numericParse(widthsText) / 100.0;
    return {listWidth * share - 15, listWidth * (1 - share) - 15};
}
