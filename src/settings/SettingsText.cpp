#include "SettingsText.h"

#include "SettingsAccess.h"
#include "SettingsConversions.h"
#include "SettingsKeyTable.h"
#include "SettingsValue.h"

#include <QRect>

namespace {

const QString kSeparator = QStringLiteral(" = ");
const QStringList kRepeatedKeys = {QStringLiteral("TxMacro"),
                                   QStringLiteral("ChartTraceProperties"),
                                   QStringLiteral("KeywordFormat")};

bool boolOf(const SettingsAccess &s, SettingId id)
{
    return s.settingValue(id).toBool();
}

bool conditionHolds(SettingCondition condition, const SettingsAccess &s)
{
    switch (condition) {
    case SettingCondition::WhenHistorySaved:
        return boolOf(s, SettingId::SaveTXHistory) &&
               !s.settingValue(SettingId::TXHistory).toStringList().isEmpty();
    case SettingCondition::WhenStartTriggerOn:
        return boolOf(s, SettingId::CaptureStartTriggerEnable);
    case SettingCondition::WhenStopTriggerOn:
        return boolOf(s, SettingId::CaptureStopTriggerEnable);
    default:
        return true;
    }
}

QString wordText(const SettingKey &key, const QVariant &value, const SettingsAccess &s)
{
    const qint64 v = value.toLongLong();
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

bool lineHasKey(const QString &line, const QString &key)
{
    QString lineKey;
    QString value;
    return SettingsText::splitLine(line, &lineKey, &value) &&
           lineKey.compare(key, Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList SettingsText::linesFor(const SettingKey &key, const SettingsAccess &settings)
{
    const QString prefix = key.name + kSeparator;
    QStringList lines;
    if (!conditionHolds(key.condition, settings))
        return lines;
    const QVariant value = settings.settingValue(key.id);
    if (!key.isRepeated()) {
        lines.append(prefix + SettingsValue::withoutLineBreaks(valueText(key, value, settings)));
        return lines;
    }
    const QStringList entries = value.toStringList();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString index =
            key.form == SettingForm::Trace ? QString::number(i) + u':' : QString();
        lines.append(prefix + index + SettingsValue::withoutLineBreaks(entries.at(i)));
    }
    // An empty macro list still writes its key once, with an empty value.
    if (entries.isEmpty() && key.form == SettingForm::Macro)
        lines.append(prefix);
    return lines;
}

QString SettingsText::compose(const SettingsAccess &settings, bool omitWindowPos, bool omitPort)
{
    QStringList lines;
    for (const SettingKey &key : SettingsKeyTable::keys()) {
        if ((key.condition == SettingCondition::UnlessOmitPort && omitPort) ||
            (key.condition == SettingCondition::UnlessOmitWindowPos && omitWindowPos))
            continue;
        lines.append(linesFor(key, settings));
    }
    return lines.join(u'\n');
}

QStringList SettingsText::splitLines(const QString &text)
{
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(u'\r', u'\n');
    return normal.split(u'\n');
}

bool SettingsText::splitLine(const QString &line, QString *key, QString *value)
{
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return false;
    *key = line.first(equals).trimmed();
    *value = line.mid(equals + 1).trimmed();
    return true;
}

bool SettingsText::parameterExists(const SettingsAccess &settings, const QString &name)
{
    const SettingKey *key = SettingsKeyTable::find(name.trimmed());
    if (!key || name.trimmed() != name)
        return false;
    return !linesFor(*key, settings).isEmpty();
}

QString SettingsText::parameterLine(const QString &name, const QString &value)
{
    return SettingsValue::withoutLineBreaks(name) + kSeparator +
           SettingsValue::withoutLineBreaks(value);
}

QString SettingsText::parameterValue(const QString &text, const QString &name, bool *found)
{
    QString key;
    QString value;
    for (const QString &line : splitLines(text)) {
        if (splitLine(line, &key, &value) && key.compare(name, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            return value;
        }
    }
    if (found)
        *found = false;
    return QString();
}

QString SettingsText::extractSettings(const QString &key, QString &text)
{
    QStringList lines = splitLines(text);
    QStringList taken;
    for (QString &line : lines) {
        if (lineHasKey(line, key)) {
            taken.append(line);
            line.clear();
        }
    }
    text = lines.join(u'\n');
    return taken.join(u'\n');
}

void SettingsText::restoreSettings(const QString &key, const QString &extracted, QString &text)
{
    QStringList lines = splitLines(text);
    for (const QString &line : lines) {
        if (lineHasKey(line, key))
            return;
    }
    lines.append(splitLines(extracted));
    text = lines.join(u'\n');
}

QString SettingsText::layerOnDefaults(const QString &defaultsText, const QString &fileText)
{
    QString text = defaultsText;
    QStringList extracted;
    for (const QString &key : kRepeatedKeys)
        extracted.append(extractSettings(key, text));
    text = (text + u'\n' + fileText).trimmed();
    for (qsizetype i = 0; i < kRepeatedKeys.size(); ++i)
        restoreSettings(kRepeatedKeys.at(i), extracted.at(i), text);
    return text;
}
