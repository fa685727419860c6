#include "core/SettingsBinding.h"

#include "settings/SettingsValue.h"

#include <limits>

void SettingsBinding::bind(SettingId id, Getter get, Setter set)
{
    Binding &b = m_bindings[int(id)];
    b.get = std::move(get);
    b.set = std::move(set);
}

void SettingsBinding::bindEntries(SettingId id, Getter getAll, Setter setAll,
                                  std::function<void(const QString &)> append)
{
    bind(id, std::move(getAll), std::move(setAll));
    m_bindings[int(id)].append = std::move(append);
}

void SettingsBinding::bindTraces(std::function<void(int, const QString &)> setTrace)
{
    m_setTrace = std::move(setTrace);
}

void SettingsBinding::bindBaudRates(std::function<QList<qint64>()> rates,
                                    std::function<void(qint64)> addCustom)
{
    m_baudRates = std::move(rates);
    m_addCustomBaudRate = std::move(addCustom);
}

const SettingsBinding::Binding *SettingsBinding::binding(SettingId id) const
{
    const Binding &b = m_bindings.at(int(id));
    return b.get && b.set ? &b : nullptr;
}

QVariant SettingsBinding::settingValue(SettingId id) const
{
    const Binding *b = binding(id);
    return b ? b->get() : SettingsMap::settingValue(id);
}

void SettingsBinding::setSettingValue(SettingId id, const QVariant &value)
{
    if (const Binding *b = binding(id))
        b->set(value);
    else
        SettingsMap::setSettingValue(id, value);
}

void SettingsBinding::appendSettingEntry(SettingId id, const QString &entry)
{
    const Binding *b = binding(id);
    if (b && b->append)
        b->append(entry);
    else if (b)
        b->set(b->get().toStringList() << entry);
    else
        SettingsMap::appendSettingEntry(id, entry);
}

void SettingsBinding::setTraceEntry(int index, const QString &text)
{
    if (m_setTrace)
        m_setTrace(index, text);
    else
        SettingsMap::setTraceEntry(index, text);
}

QList<qint64> SettingsBinding::baudRates() const
{
    return m_baudRates ? m_baudRates() : SettingsMap::baudRates();
}

void SettingsBinding::addCustomBaudRate(qint64 rate)
{
    if (m_addCustomBaudRate)
        m_addCustomBaudRate(rate);
    else
        SettingsMap::addCustomBaudRate(rate);
}

QVariant SettingsBinding::toVariant(const QString &v, SettingForm form)
{
    if (form == SettingForm::Hex || form == SettingForm::SpacedHex)
        return v.toLatin1();
    return v;
}

QVariant SettingsBinding::toVariant(const QColor &v, SettingForm)
{
    return SettingsValue::colourFromQColor(v);
}

int SettingsBinding::fromVariant(const QVariant &v, int *)
{
    // Settings text may hold any 64-bit number; an int member keeps the nearest it can hold.
    constexpr qint64 low = std::numeric_limits<int>::min();
    constexpr qint64 high = std::numeric_limits<int>::max();
    return int(qBound(low, v.toLongLong(), high));
}

QString SettingsBinding::fromVariant(const QVariant &v, QString *)
{
    if (v.metaType().id() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray());
    return v.toString();
}

QColor SettingsBinding::fromVariant(const QVariant &v, QColor *)
{
    return SettingsValue::colourToQColor(SettingsValue::colourOf(v));
}
