#include "core/SettingsMap.h"

#include "common/BaudRateList.h"

#include <QStringList>
#include <algorithm>
#include <utility>

SettingsMap::SettingsMap()
    : m_baudRates(standardBaudRates())
    , m_defaultCapturePath(SettingsAccess::defaultCapturePath())
{
    for (const SettingKey &key : SettingsKeyTable::keys())
        m_values.append(key.field ? QVariant() : key.defaultValue);
}

QList<qint64> SettingsMap::standardBaudRates()
{
    const QList<int> &builtIn = BaudRateList::builtInRates();
    return QList<qint64>(builtIn.cbegin(), builtIn.cend());
}

QVariant SettingsMap::settingValue(SettingId id) const
{
    if (const SettingField &field = SettingsKeyTable::key(id).field)
        return field.get(fields());
    return m_values.value(int(id));
}

void SettingsMap::setSettingValue(SettingId id, const QVariant &value)
{
    if (const SettingField &field = SettingsKeyTable::key(id).field)
        field.set(fields(), value);
    else
        m_values[int(id)] = value;
}

void SettingsMap::appendSettingEntry(SettingId id, const QString &entry)
{
    if (SettingsKeyTable::key(id).field) {
        setSettingValue(id, settingValue(id).toStringList() << entry);
        return;
    }
    QStringList list = std::exchange(m_values[int(id)], QVariant()).toStringList();
    list.append(entry);
    m_values[int(id)] = list;
}

void SettingsMap::setTraceEntry(int index, const QString &text)
{
    QVariant &slot = m_values[int(SettingId::ChartTraceProperties)];
    QStringList list = std::exchange(slot, QVariant()).toStringList();
    while (list.size() <= index)
        list.append(QString());
    list[index] = text;
    slot = list;
}

void SettingsMap::addCustomBaudRate(qint64 rate)
{
    m_customBaudRate = rate;
    if (rate > 0 && !m_baudRates.contains(rate)) {
        m_baudRates.append(rate);
        std::sort(m_baudRates.begin(), m_baudRates.end());
    }
}
