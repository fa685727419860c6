#pragma once

#include <QString>
#include <QStringList>

// The lines of settings text ("key = value", joined by LF), read and edited as plain text; the
// lines of a terminal's own settings are composed by SettingsWriter.
class SettingsText
{
public:
    // Lines of a text whose line ends may be CR LF, CR or LF, also mixed.
    static QStringList splitLines(const QString &text);

    // Key and value of one line: the text before the first "=" and the rest, both trimmed.
    // False for a line without "=".
    static bool splitLine(const QString &line, QString *key, QString *value);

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
