#pragma once

#include "core/SettingsKeyTable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// What the settings text needs of a terminal's settings: each key's value in the type of its form
// (SettingsKeyTable gives each key's form and the field that holds it). SettingsMap holds them in
// the fields; the window's SettingsBinding adds the effects some keys have on the window.
class SettingsAccess
{
public:
    virtual ~SettingsAccess();

    // The value of a setting in its form's type (see SettingForm). The repeated keys give their
    // whole list of entry texts; WindowPosition gives the window's current frame.
    virtual QVariant value(const SettingKey &key) const = 0;

    // Stores a value given in the form's type. The window's own setters act here: ShowToolbar
    // shows or hides the toolbar, RefreshInterval restarts the display timer, TXHistory also
    // clears the history selection, WindowPosition only stores the frame to apply later. A list
    // given for a repeated key replaces all of its entries.
    virtual void setValue(const SettingKey &key, const QVariant &value) = 0;

    // One more entry of a repeated key: a KeywordFormat rule or TxMacro entry at the end of its
    // list, or the trace set at index (missing sets before it made with their defaults; the
    // index is never negative and never beyond SettingsReader::maxTraceIndex).
    virtual void addEntry(const SettingKey &key, int index, const QString &entry) = 0;

    // The same for the program's keys by name.
    QVariant settingValue(SettingId id) const { return value(SettingsKeyTable::key(id)); }
    void setSettingValue(SettingId id, const QVariant &v)
    {
        setValue(SettingsKeyTable::key(id), v);
    }
    void appendSettingEntry(SettingId id, const QString &entry)
    {
        addEntry(SettingsKeyTable::key(id), -1, entry);
    }
    void setTraceEntry(int index, const QString &text)
    {
        addEntry(SettingsKeyTable::key(SettingId::ChartTraceProperties), index, text);
    }

    // The window's list of selectable baud rates, and adding a rate read from a file that the
    // list lacks (the window keeps it as its custom rate and rebuilds the list).
    virtual QList<qint64> baudRates() const = 0;
    virtual void addCustomBaudRate(qint64 rate) = 0;

    // Checks and effects of reading single keys; the defaults suit settings without a window.
    // Fonts the machine lacks are shown with the fixed-width font, so by default every name is
    // kept.
    virtual bool fontAvailable(const QString &name) const;
    virtual bool pathExists(const QString &path) const;
    // Resizes the receive buffer and returns the size it really has (at least 1).
    virtual qint64 resizeReceiveBuffer(qint64 size) = 0;

    // Typed reads of settingValue(), for code that uses single settings.
    bool flag(SettingId id) const { return settingValue(id).toBool(); }
    qint64 integer(SettingId id) const { return settingValue(id).toLongLong(); }
    double real(SettingId id) const { return settingValue(id).toDouble(); }
    QString text(SettingId id) const { return settingValue(id).toString(); }
    QByteArray bytes(SettingId id) const { return settingValue(id).toByteArray(); }
    QStringList list(SettingId id) const { return settingValue(id).toStringList(); }
    uint colour(SettingId id) const;

    // Machine-dependent factory defaults: the first serial port (empty without one) and the
    // working folder.
    virtual QString defaultPortName() const;
    virtual QString defaultCapturePath() const;
};
