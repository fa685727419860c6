#pragma once

#include <QString>
#include <QStringList>

class SettingsAccess;
struct SettingKey;

// The settings text: one "key = value" line per setting in the fixed order of SettingsKeyTable,
// joined by LF with no line end after the last line.
class SettingsText
{
public:
    // The settings text of the given settings. omitWindowPos leaves out the WindowPosition line,
    // omitPort the Port line; lines under a condition are written only while it holds.
    static QString compose(const SettingsAccess &settings, bool omitWindowPos, bool omitPort);

    // The lines of one key (more than one for the repeated keys; none while its condition fails).
    static QStringList linesFor(const SettingKey &key, const SettingsAccess &settings);

    // Lines of a text whose line ends may be CR LF, CR or LF, also mixed.
    static QStringList splitLines(const QString &text);

    // Key and value of one line: the text before the first "=" and the rest, both trimmed.
    // False for a line without "=".
    static bool splitLine(const QString &line, QString *key, QString *value);

    // Whether the settings text (both flags off) has a line of that key, letter case ignored.
    static bool parameterExists(const SettingsAccess &settings, const QString &name);
    // The one line an automation request applies to set a setting: the key, " = " and the value,
    // with any line break in the value turned into a blank so that it cannot add another line.
    static QString parameterLine(const QString &name, const QString &value);
    // The value of the first line of that key in the text; empty when there is none.
    static QString parameterValue(const QString &text, const QString &name, bool *found = nullptr);

    // Takes every line of the key out of the text (each leaves an empty line in its place) and
    // returns those lines joined by LF.
    static QString extractSettings(const QString &key, QString &text);
    // Appends the extracted lines when the text has no line of the key.
    static void restoreSettings(const QString &key, const QString &extracted, QString &text);

    // The default settings text with a file's text laid over it: keys the file names win, and
    // the repeated keys of the file replace the defaults' lines of that key as a whole.
    static QString layerOnDefaults(const QString &defaultsText, const QString &fileText);
};
