#pragma once

#include "core/SettingsAccess.h"
#include "core/TerminalSettings.h"

#include <QList>

// Settings held as plain values, one per key, starting at the values a new window holds. Keys
// whose row names a field of TerminalSettings are held there: in this map's own value, or in a
// terminal's once keepFieldsIn() is given it.
class SettingsMap : public SettingsAccess
{
public:
    SettingsMap();

    void keepFieldsIn(TerminalSettings *settings) { m_shared = settings; }

    QVariant settingValue(SettingId id) const override;
    void setSettingValue(SettingId id, const QVariant &value) override;
    void appendSettingEntry(SettingId id, const QString &entry) override;
    void setTraceEntry(int index, const QString &text) override;
    QList<qint64> baudRates() const override { return m_baudRates; }
    void addCustomBaudRate(qint64 rate) override;
    // No buffer here: the size is kept as the number a buffer would take, at least 1.
    qint64 resizeReceiveBuffer(qint64 size) override { return qMax<qint64>(1, size); }
    QString defaultPortName() const override { return m_defaultPortName; }
    QString defaultCapturePath() const override { return m_defaultCapturePath; }

    void setBaudRates(const QList<qint64> &rates) { m_baudRates = rates; }
    qint64 customBaudRate() const { return m_customBaudRate; }
    void setDefaultPortName(const QString &name) { m_defaultPortName = name; }
    void setDefaultCapturePath(const QString &path) { m_defaultCapturePath = path; }

    // The sixteen built-in rates of the program's list.
    static QList<qint64> standardBaudRates();

private:
    TerminalSettings &fields() { return m_shared ? *m_shared : m_own; }
    const TerminalSettings &fields() const { return m_shared ? *m_shared : m_own; }

    QList<QVariant> m_values; // indexed by SettingId; empty for keys held in TerminalSettings
    TerminalSettings m_own;
    TerminalSettings *m_shared = nullptr;
    QList<qint64> m_baudRates;
    qint64 m_customBaudRate = -1;
    QString m_defaultPortName;
    QString m_defaultCapturePath;
};
