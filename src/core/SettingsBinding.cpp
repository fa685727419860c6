/*
 * Sends each read or write of a setting either to the functions bound to its key or to the plain
 * field kept by SettingsMap. bind() fills a key's slot; value() and setValue() look it up through
 * binding() and fall back to the base class when the slot is not complete. The static conversions
 * carry field types to QVariant and back, and addEntry() puts one more entry into a list field.
 */
#include "core/SettingsBinding.h"

#include "settings/SettingsValue.h"

#include <limits>

// The id is used as an index, so it must be below SettingId::Count. A later call for the same id
// replaces both functions.
void SettingsBinding::bind(SettingId id, Getter get, Setter set)
{
    Binding &b = m_bindings[int(id)];
    b.get = std::move(get);
    b.set = std::move(set);
}

void SettingsBinding::bindBaudRates(std::function<QList<qint64>()> rates,
                                    std::function<void(qint64)> addCustom)
{
    // Each function is tested on its own when used, so leaving one empty sends only that operation
    // to SettingsMap.
    m_baudRates = std::move(rates);
    m_addCustomBaudRate = std::move(addCustom);
}

// A slot counts only with both functions present: a key given a getter alone is still read and
// written through SettingsMap.
const SettingsBinding::Binding *SettingsBinding::binding(const SettingKey &key) const
{
    // Rows without a name in SettingId have no effects to bind.
    if (key.id >= SettingId::Count)
        return nullptr;
    const Binding &b = m_bindings.at(int(key.id));
    return b.get && b.set ? &b : nullptr;
}

QVariant SettingsBinding::value(const SettingKey &key) const
{
    const Binding *b = binding(key);
    return b ? b->get() : SettingsMap::value(key);
}

void SettingsBinding::setValue(const SettingKey &key, const QVariant &value)
{
    if (const Binding *b = binding(key))
        b->set(value);
    else
        SettingsMap::setValue(key, value);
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
    // Both hex forms travel as bytes, one for each character, so "\r\n" becomes 0D 0A. The QString
    // overload of fromVariant() reads them back as Latin-1.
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
    // 5000000000 becomes 2147483647, where a plain cast would give 705032704. A value that is no
    // number gives 0.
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

QVariant SettingsBinding::toVariant(const QList<KeywordFormatSet> &v, SettingForm)
{
    QStringList texts;
    for (const KeywordFormatSet &rule : v)
        texts.append(rule.ToString());
    return texts;
}

QVariant SettingsBinding::toVariant(const QList<TraceProperySet> &v, SettingForm)
{
    QStringList texts;
    for (const TraceProperySet &set : v)
        texts.append(set.ToString());
    return texts;
}

QList<KeywordFormatSet> SettingsBinding::fromVariant(const QVariant &v, QList<KeywordFormatSet> *)
{
    QList<KeywordFormatSet> rules;
    for (const QString &text : v.toStringList())
        addEntry(rules, -1, text);
    return rules;
}

QList<TraceProperySet> SettingsBinding::fromVariant(const QVariant &v, QList<TraceProperySet> *)
{
    QList<TraceProperySet> sets;
    const QStringList texts = v.toStringList();
    // The position in the list serves as the trace index, so the texts must stay in trace order.
    for (qsizetype i = 0; i < texts.size(); ++i)
        TraceProperySet::applyEntry(sets, i, texts.at(i));
    return sets;
}

void SettingsBinding::addEntry(QStringList &list, int, const QString &text)
{
    list.append(text);
}

void SettingsBinding::addEntry(QList<KeywordFormatSet> &rules, int, const QString &text)
{
    // A rule with a bad colour is left out; the file's other rules still apply.
    if (std::optional<KeywordFormatSet> rule = KeywordFormatSet::create(text))
        rules.append(*rule);
}

void SettingsBinding::addEntry(QList<TraceProperySet> &sets, int index, const QString &text)
{
    TraceProperySet::applyEntry(sets, index, text);
}
