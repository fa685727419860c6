/*
 * Declares a settings store whose reads and writes can be diverted key by key, with overloads that
 * convert a field without the caller naming its type. The value picks the overload in toVariant(),
 * an unused pointer picks it in fromVariant(), and the field itself picks it in addEntry(). Bound
 * functions belong to one object; the conversions are static and keep no state.
 */
#pragma once

#include "core/SettingsMap.h"

#include "charts/TraceProperySet.h"
#include "receive/KeywordFormatSet.h"

#include <QColor>
#include <QRect>

#include <functional>

// Settings held in their fields as SettingsMap holds them, with a getter and setter bound to a key
// where reading or setting it has an effect on the window (the toolbar shown, the timer
// restarted).
class SettingsBinding : public SettingsMap
{
public:
    using Getter = std::function<QVariant()>;
    using Setter = std::function<void(const QVariant &)>;

    void bind(SettingId id, Getter get, Setter set);

    void bindBaudRates(std::function<QList<qint64>()> rates, std::function<void(qint64)> addCustom);

    QVariant value(const SettingKey &key) const override;
    void setValue(const SettingKey &key, const QVariant &value) override;
    QList<qint64> baudRates() const override;
    void addCustomBaudRate(qint64 rate) override;

    static QVariant toVariant(bool v, SettingForm) { return v; }
    // Widened so that int and qint64 fields give the same QVariant type.
    static QVariant toVariant(int v, SettingForm) { return qint64(v); }
    static QVariant toVariant(qint64 v, SettingForm) { return v; }
    static QVariant toVariant(double v, SettingForm) { return v; }
    // The one overload that looks at the form, since a QString field can hold either text or
    // bytes.
    static QVariant toVariant(const QString &v, SettingForm form);
    static QVariant toVariant(const QByteArray &v, SettingForm) { return v; }
    static QVariant toVariant(const QStringList &v, SettingForm) { return v; }
    static QVariant toVariant(const QColor &v, SettingForm);
    static QVariant toVariant(const QRect &v, SettingForm) { return v; }
    static QVariant toVariant(const QList<KeywordFormatSet> &v, SettingForm);
    static QVariant toVariant(const QList<TraceProperySet> &v, SettingForm);

    // The pointer is never read and may be null. It is there because overloads cannot differ by
    // return type alone.
    static bool fromVariant(const QVariant &v, bool *) { return v.toBool(); }
    static int fromVariant(const QVariant &v, int *);
    static qint64 fromVariant(const QVariant &v, qint64 *) { return v.toLongLong(); }
    static double fromVariant(const QVariant &v, double *) { return v.toDouble(); }
    static QString fromVariant(const QVariant &v, QString *);
    static QByteArray fromVariant(const QVariant &v, QByteArray *) { return v.toByteArray(); }
    static QStringList fromVariant(const QVariant &v, QStringList *) { return v.toStringList(); }
    static QColor fromVariant(const QVariant &v, QColor *);
    static QRect fromVariant(const QVariant &v, QRect *) { return v.toRect(); }
    static QList<KeywordFormatSet> fromVariant(const QVariant &v, QList<KeywordFormatSet> *);
    static QList<TraceProperySet> fromVariant(const QVariant &v, QList<TraceProperySet> *);

    // One more entry of a repeated key's field; single values take none.
    template<typename T>
    static void addEntry(T &, int, const QString &)
    {}
    // These overloads win over the template for their exact list types. A new list type without
    // one would compile and drop its entries, as the template does nothing.
    static void addEntry(QStringList &list, int index, const QString &text);
    static void addEntry(QList<KeywordFormatSet> &rules, int index, const QString &text);
    static void addEntry(QList<TraceProperySet> &sets, int index, const QString &text);

private:
    struct Binding
    {
        Getter get;
        Setter set;
    };
    const Binding *binding(const SettingKey &key) const;

    // One empty slot for each named key, made up front so that int(id) is a valid index before
    // anything is bound.
    QList<Binding> m_bindings{int(SettingId::Count)};
    std::function<QList<qint64>()> m_baudRates;
    std::function<void(qint64)> m_addCustomBaudRate;
};
