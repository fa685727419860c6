#pragma once

#include "core/SettingsKeyTable.h"

#include <QString>
#include <QStringList>

class SettingsAccess;

// The settings text of a terminal: one "key = value" line per setting in the fixed order of
// SettingsKeyTable, joined by LF with no line end after the last line.
class SettingsWriter
{
public:
    // The settings text of the given settings. omitWindowPos leaves out the WindowPosition line,
    // omitPort the Port line; lines under a condition are written only while it holds.
    static QString compose(const SettingsAccess &settings, bool omitWindowPos, bool omitPort,
                           const SettingsKeyTable &table = SettingsKeyTable::program());

    // The lines of one key (more than one for the repeated keys; none while its condition fails).
    static QStringList linesFor(const SettingKey &key, const SettingsAccess &settings);

    // Whether the settings text (both flags off) has a line of that key, letter case ignored.
    static bool parameterExists(const SettingsAccess &settings, const QString &name,
                                const SettingsKeyTable &table = SettingsKeyTable::program());
};
