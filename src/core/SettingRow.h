#pragma once

#include "core/SettingsBinding.h"
#include "core/SettingsKeyTable.h"
#include "core/TerminalSettings.h"

#include <type_traits>

namespace SettingPath {

// The field at the end of a path of members: s.*group, (s.*group).*member ...
template<typename Object, typename Member>
auto &follow(Object &object, Member member)
{
    return object.*member;
}

template<typename Object, typename Member, typename... Rest>
auto &follow(Object &object, Member member, Rest... rest)
{
    return follow(object.*member, rest...);
}

} // namespace SettingPath

// A row just added to a table; in() binds it to the field that holds its value: a member of a
// group of TerminalSettings (or of a value derived from it), or of a group within that group.
struct SettingRow
{
    SettingKey &key;

    template<typename Holder, typename Group, typename... Path>
    void in(Group Holder::*group, Path... path)
    {
        static_assert(std::is_base_of_v<TerminalSettings, Holder>);
        const SettingForm form = key.form;
        key.field.get = [=](const TerminalSettings &s) {
            const Holder &holder = static_cast<const Holder &>(s);
            return SettingsBinding::toVariant(SettingPath::follow(holder, group, path...), form);
        };
        key.field.set = [=](TerminalSettings &s, const QVariant &value) {
            auto &field = SettingPath::follow(static_cast<Holder &>(s), group, path...);
            field = SettingsBinding::fromVariant(value, &field);
        };
        key.field.addEntry = [=](TerminalSettings &s, int index, const QString &text) {
            auto &field = SettingPath::follow(static_cast<Holder &>(s), group, path...);
            SettingsBinding::addEntry(field, index, text);
        };
    }
};

// Builds the rows of a table in the order of their lines. A row without a name in SettingId
// takes SettingId::Count.
class SettingsTableBuilder
{
public:
    QList<SettingKey> rows;

    using F = SettingForm;
    using W = SettingWords;
    using C = SettingCondition;
    using D = SettingDefault;
    using L = SettingLimits;

    SettingRow add(SettingId id, const char *name, F form, QVariant def, W words = W::None,
                   C cond = C::Always, D kind = D::Value, L limits = {})
    {
        rows.append(
            SettingKey{id, QString::fromLatin1(name), form, words, cond, kind, def, limits, {}});
        return SettingRow{rows.last()};
    }
    SettingRow flag(SettingId id, const char *name, bool def, C cond = C::Always, D kind = D::Value)
    {
        return add(id, name, F::Boolean, def, W::None, cond, kind);
    }
    SettingRow integer(SettingId id, const char *name, qint64 def, L limits)
    {
        return add(id, name, F::Integer, def, W::None, C::Always, D::Value, limits);
    }
    SettingRow word(SettingId id, const char *name, W words, qint64 def = 0, L limits = {})
    {
        return add(id, name, F::Word, def, words, C::Always, D::Value, limits);
    }
    SettingRow text(SettingId id, const char *name, const QString &def, C cond = C::Always)
    {
        return add(id, name, F::Text, def, W::None, cond);
    }
    SettingRow hex(SettingId id, const char *name, const QByteArray &def, F form = F::Hex)
    {
        return add(id, name, form, def);
    }
    SettingRow colour(SettingId id, const char *name, uint def)
    {
        return add(id, name, F::Colour, def);
    }
    SettingRow real(SettingId id, const char *name, double def, L limits)
    {
        return add(id, name, F::Real, def, W::None, C::Always, D::Value, limits);
    }
    SettingRow list(SettingId id, const char *name, F form, C cond = C::Always, D kind = D::Value)
    {
        return add(id, name, form, QStringList(), W::None, cond, kind);
    }
};
