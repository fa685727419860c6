/*
 * Keeps settings in memory: a key's row reads, writes or extends its field in whichever
 * TerminalSettings fields() selects, while the baud rates and the default names stay in the map
 * itself.
 */
#include "core/SettingsMap.h"

#include "common/BaudRateList.h"

#include <QStringList>
#include <algorithm>

SettingsMap::SettingsMap()
    : m_baudRates(standardBaudRates())
    , m_defaultCapturePath(SettingsAccess::defaultCapturePath())
{}

QList<qint64> SettingsMap::standardBaudRates()
{
    const QList<int> &builtIn = BaudRateList::builtInRates();
    return QList<qint64>(builtIn.cbegin(), builtIn.cend());
}

QVariant SettingsMap::value(const SettingKey &key) const
{
    return key.field.get(fields());
}

void SettingsMap::setValue(const SettingKey &key, const QVariant &value)
{
    key.field.set(fields(), value);
}

void SettingsMap::addEntry(const SettingKey &key, int index, const QString &entry)
{
    key.field.addEntry(fields(), index, entry);
}

void SettingsMap::addCustomBaudRate(qint64 rate)
{
    m_customBaudRate = rate;
    // A known rate, or one below 1, still becomes the custom rate but leaves the list as it was.
    if (rate > 0 && !m_baudRates.contains(rate)) {
        m_baudRates.append(rate);
        std::sort(m_baudRates.begin(), m_baudRates.end());
    }
}
