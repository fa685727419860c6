/*
 * Treats settings text as lines that are split, changed and joined again with LF, so CR LF and CR
 * ends do not survive an edit. Keys are compared without regard to case, after splitLine has
 * trimmed them. layerOnDefaults ties the pieces together: it extracts the repeated keys from the
 * defaults, puts the file's text behind what is left, then restores each key that the file does
 * not have.
 */
#include "SettingsText.h"

#include "SettingsValue.h"

namespace {

const QString kSeparator = QStringLiteral(" = ");
const QStringList kRepeatedKeys = {QStringLiteral("TxMacro"),
                                   QStringLiteral("ChartTraceProperties"),
                                   QStringLiteral("KeywordFormat")};

// A line without "=" matches no key, which includes the empty lines that extractSettings leaves
// behind.
bool lineHasKey(const QString &line, const QString &key)
{
    QString lineKey;
    QString value;
    return SettingsText::splitLine(line, &lineKey, &value) &&
           lineKey.compare(key, Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList SettingsText::splitLines(const QString &text)
{
    QString normal = text;
    // CR LF has to go first: replacing single CRs before it would turn "a\r\nb" into "a\n\nb",
    // three lines instead of two.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(u'\r', u'\n');
    return normal.split(u'\n');
}

bool SettingsText::splitLine(const QString &line, QString *key, QString *value)
{
    // Only the first "=" divides the line, so "Key = a=b" gives the key "Key" and the value "a=b".
    // Without one, both outputs keep their old contents.
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return false;
    *key = line.first(equals).trimmed();
    *value = line.mid(equals + 1).trimmed();
    return true;
}

QString SettingsText::parameterLine(const QString &name, const QString &value)
{
    return SettingsValue::withoutLineBreaks(name) + kSeparator +
           SettingsValue::withoutLineBreaks(value);
}

QString SettingsText::parameterValue(const QString &text, const QString &name, bool *found)
{
    QString key;
    QString value;
    for (const QString &line : splitLines(text)) {
        if (splitLine(line, &key, &value) && key.compare(name, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            return value;
        }
    }
    if (found)
        *found = false;
    return QString();
}

QString SettingsText::extractSettings(const QString &key, QString &text)
{
    QStringList lines = splitLines(text);
    QStringList taken;
    for (QString &line : lines) {
        if (lineHasKey(line, key)) {
            taken.append(line);
            // Clearing the line instead of removing it keeps the positions of the other lines.
            line.clear();
        }
    }
    text = lines.join(u'\n');
    return taken.join(u'\n');
}

void SettingsText::restoreSettings(const QString &key, const QString &extracted, QString &text)
{
    QStringList lines = splitLines(text);
    for (const QString &line : lines) {
        // One line of the key is enough to drop all the extracted ones: with two TxMacro lines in
        // the defaults and one in the file, only the file's line remains.
        if (lineHasKey(line, key))
            return;
    }
    lines.append(splitLines(extracted));
    text = lines.join(u'\n');
}

QString SettingsText::layerOnDefaults(const QString &defaultsText, const QString &fileText)
{
    QString text = defaultsText;
    QStringList extracted;
    for (const QString &key : kRepeatedKeys)
        extracted.append(extractSettings(key, text));
    // Must run between extracting and restoring, since restoreSettings decides by whether the
    // file's lines, now part of the text, contain the key.
    text = (text + u'\n' + fileText).trimmed();
    // The entries of extracted stand in the order of kRepeatedKeys, so one index serves both.
    for (qsizetype i = 0; i < kRepeatedKeys.size(); ++i)
        restoreSettings(kRepeatedKeys.at(i), extracted.at(i), text);
    return text;
}
