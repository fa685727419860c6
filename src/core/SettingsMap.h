#pragma once

#include "core/SettingsAccess.h"
#include "core/TerminalSettings.h"

#include <QList>

// Settings held in the fields their rows name, starting at the values a new window holds: in
// this map's own TerminalSettings, or in a terminal's once keepFieldsIn() is given it.
class SettingsMap : public SettingsAccess
{
public:
    SettingsMap();

    void keepFieldsIn(TerminalSettings *settings) { m_shared = settings; }

    QVariant value(const SettingKey &key) const override;
    void setValue(const SettingKey &key, const QVariant &value) override;
    void addEntry(const SettingKey &key, int index, const QString &entry) override;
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

    TerminalSettings m_own;
    TerminalSettings *m_shared = nullptr;
    QList<qint64> m_baudRates;
    qint64 m_customBaudRate = -1;
    QString m_defaultPortName;
    QString m_defaultCapturePath;
};
