/*
 * Builds settings text from a SettingsAccess without changing it. compose() walks the table in row
 * order, drops the rows its two flags exclude and joins the lines that linesFor() gives for the
 * rest. linesFor() checks the key's condition first, then writes one line through valueText(), or
 * one line per entry for a repeated key. parameterExists() asks linesFor() as well, so its answer
 * follows what would be written.
 */
#include "core/SettingsWriter.h"

#include "core/SettingsAccess.h"
#include "core/SettingsKeyTable.h"
#include "settings/SettingsConversions.h"
#include "settings/SettingsValue.h"

#include <QRect>

namespace {

const QString kSeparator = QStringLiteral(" = ");

bool boolOf(const SettingsAccess &s, SettingId id)
{
    return s.settingValue(id).toBool();
}

bool conditionHolds(SettingCondition condition, const SettingsAccess &s)
{
    switch (condition) {
    case SettingCondition::WhenHistorySaved:
        // Saving the history is not enough: while the history is empty, no line is written.
        return boolOf(s, SettingId::SaveTXHistory) &&
               !s.settingValue(SettingId::TXHistory).toStringList().isEmpty();
    case SettingCondition::WhenStartTriggerOn:
        return boolOf(s, SettingId::CaptureStartTriggerEnable);
    case SettingCondition::WhenStopTriggerOn:
        return boolOf(s, SettingId::CaptureStopTriggerEnable);
    // The two omit conditions end up here and hold. compose() knows the flags and decides them, so
    // linesFor() and parameterExists() still see those keys.
    default:
        return true;
    }
}

QString wordText(const SettingKey &key, const QVariant &value, const SettingsAccess &s)
{
    const qint64 v = value.toLongLong();
    // The text of a rate depends on the rates the settings list now, so it cannot come from the
    // word tables alone.
    if (key.words == SettingWords::BaudRate)
        return SettingsConversions::c_BaudRate_val2str(v, s.baudRates());
    return SettingsConversions::wordFor(key.words, v);
}

// The value of a single-line key in its form.
QString valueText(const SettingKey &key, const QVariant &value, const SettingsAccess &s)
{
    using namespace SettingsValue;
    switch (key.form) {
    case SettingForm::Boolean:
        return SettingsConversions::c_bool2str(value.toBool());
    case SettingForm::Integer:
        return QString::number(value.toLongLong());
    case SettingForm::Real:
        return realText(value.toDouble());
    case SettingForm::Hex:
    case SettingForm::SpacedHex:
        return hexText(value.toByteArray());
    case SettingForm::List:
        return listText(value.toStringList());
    case SettingForm::Colour:
        return colourText(colourOf(value));
    case SettingForm::Word:
        return wordText(key, value, s);
    case SettingForm::Frame:
        return frameText(value.toRect());
    default:
        return value.toString();
    }
}

} // namespace

QStringList SettingsWriter::linesFor(const SettingKey &key, const SettingsAccess &settings)
{
    const QString prefix = key.name + kSeparator;
    QStringList lines;
    if (!conditionHolds(key.condition, settings))
        return lines;
    const QVariant value = settings.value(key);
    if (!key.isRepeated()) {
        // A line break inside a value would split it, and the reader would take the remainder for
        // another line.
        lines.append(prefix + SettingsValue::withoutLineBreaks(valueText(key, value, settings)));
        return lines;
    }
    const QStringList entries = value.toStringList();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // A trace entry carries its position, counted from 0: a second entry "red" is written as
        // "1:red", the shape the reader takes apart again at the first colon.
        const QString index =
            key.form == SettingForm::Trace ? QString::number(i) + u':' : QString();
        lines.append(prefix + index + SettingsValue::withoutLineBreaks(entries.at(i)));
    }
    // An empty macro list still writes its key once, with an empty value.
    if (entries.isEmpty() && key.form == SettingForm::Macro)
        lines.append(prefix);
    return lines;
}

QString SettingsWriter::compose(const SettingsAccess &settings, bool omitWindowPos, bool omitPort,
                                const SettingsKeyTable &table)
{
    QStringList lines;
    for (const SettingKey &key : table.rows()) {
        if ((key.condition == SettingCondition::UnlessOmitPort && omitPort) ||
            (key.condition == SettingCondition::UnlessOmitWindowPos && omitWindowPos))
            continue;
        lines.append(linesFor(key, settings));
    }
    return lines.join(u'\n');
}

bool SettingsWriter::parameterExists(const SettingsAccess &settings, const QString &name,
                                     const SettingsKeyTable &table)
{
    const SettingKey *key = table.findRow(name.trimmed());
    // The row is looked up by the trimmed name, yet a name with outer spaces is refused even if
    // its row exists.
    if (!key || name.trimmed() != name)
        return false;
    return !linesFor(*key, settings).isEmpty();
}
