#pragma once

#include "core/SettingsMap.h"

#include <QColor>
#include <QRect>

#include <functional>

// Settings access built from bindings to an object's own members: the window binds each key to
// its property once (bindValue(SettingId::BaudRate, &BaudRate)) or to a getter and setter where
// setting has an effect. Keys without a binding are held as SettingsMap holds them.
class SettingsBinding : public SettingsMap
{
public:
    using Getter = std::function<QVariant()>;
    using Setter = std::function<void(const QVariant &)>;

    void bind(SettingId id, Getter get, Setter set);

    // A member of the key's natural type. Integers and words may be int or qint64, colours
    // QColor, the bytes of Hex forms QByteArray or a QString of Latin-1 characters.
    template<typename T>
    void bindValue(SettingId id, T *member)
    {
        const SettingForm form = SettingsKeyTable::key(id).form;
        bind(
            id, [member, form] { return toVariant(*member, form); },
            [member](const QVariant &v) { *member = fromVariant(v, static_cast<T *>(nullptr)); });
    }

    // A repeated key held as texts (TxMacro) or through getters of the entries' text forms.
    void bindEntries(SettingId id, Getter getAll, Setter setAll,
                     std::function<void(const QString &)> append);
    void bindTraces(std::function<void(int, const QString &)> setTrace);
    void bindBaudRates(std::function<QList<qint64>()> rates, std::function<void(qint64)> addCustom);

    QVariant settingValue(SettingId id) const override;
    void setSettingValue(SettingId id, const QVariant &value) override;
    void appendSettingEntry(SettingId id, const QString &entry) override;
    void setTraceEntry(int index, const QString &text) override;
    QList<qint64> baudRates() const override;
    void addCustomBaudRate(qint64 rate) override;

    static QVariant toVariant(bool v, SettingForm) { return v; }
    static QVariant toVariant(int v, SettingForm) { return qint64(v); }
    static QVariant toVariant(qint64 v, SettingForm) { return v; }
    static QVariant toVariant(double v, SettingForm) { return v; }
    static QVariant toVariant(const QString &v, SettingForm form);
    static QVariant toVariant(const QByteArray &v, SettingForm) { return v; }
    static QVariant toVariant(const QStringList &v, SettingForm) { return v; }
    static QVariant toVariant(const QColor &v, SettingForm);
    static QVariant toVariant(const QRect &v, SettingForm) { return v; }

    static bool fromVariant(const QVariant &v, bool *) { return v.toBool(); }
    static int fromVariant(const QVariant &v, int *);
    static qint64 fromVariant(const QVariant &v, qint64 *) { return v.toLongLong(); }
    static double fromVariant(const QVariant &v, double *) { return v.toDouble(); }
    static QString fromVariant(const QVariant &v, QString *);
    static QByteArray fromVariant(const QVariant &v, QByteArray *) { return v.toByteArray(); }
    static QStringList fromVariant(const QVariant &v, QStringList *) { return v.toStringList(); }
    static QColor fromVariant(const QVariant &v, QColor *);
    static QRect fromVariant(const QVariant &v, QRect *) { return v.toRect(); }

private:
    struct Binding
    {
        Getter get;
        Setter set;
        std::function<void(const QString &)> append;
    };
    const Binding *binding(SettingId id) const;

    QList<Binding> m_bindings{int(SettingId::Count)};
    std::function<void(int, const QString &)> m_setTrace;
    std::function<QList<qint64>()> m_baudRates;
    std::function<void(qint64)> m_addCustomBaudRate;
};
