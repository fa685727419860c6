/*
 * Judges a value's text by the form that the key table gives for the setting's name, and stores
 * nothing. Convertible() trims name and text, refuses an unknown name, and hands the text to the
 * check for its form; a form without a check accepts whatever comes. Words, trace entries and baud
 * rates have helpers of their own, while numbers go through isNumber().
 */
#include "automation/ParameterCheck.h"

#include "automation/ScriptEngine.h"
#include "terminal/settings/SettingsConversions.h"
#include "terminal/settings/SettingsKeyTable.h"
#include "terminal/settings/SettingsReader.h"
#include "terminal/settings/SettingsValue.h"

#include <QRegularExpression>

namespace ParameterCheck {

namespace {

bool isWord(SettingWords words, const QString &text)
{
    const SettingsConversions::WordTable &table = SettingsConversions::wordTable(words);
    for (const auto &[value, word] : table.words) {
        if (text.compare(word, Qt::CaseInsensitive) == 0)
            return true;
    }
    // Aliases are stored word first, the table above value first, hence the swapped names in the
    // two loops.
    for (const auto &[word, value] : table.readAliases) {
        if (text.compare(word, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isBoolean(const QString &text)
{
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

bool isTrace(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    bool ok = false;
    // Without a colon ok stays false, and so it does for ":x", where no digits stand before it.
    // "3:x" gives index 3; what follows the colon is not looked at.
    const qint64 index = colon < 0 ? -1 : text.first(colon).trimmed().toLongLong(&ok);
    return ok && index >= 0 && index <= SettingsReader::maxTraceIndex;
}

bool isWordValue(const SettingKey &key, const QString &text)
{
    // Baud rates are not held to the word table: a number from 1 up will do.
    if (key.words == SettingWords::BaudRate)
        return isNumber(text) && SettingsValue::numericParse(text) >= 1;
    return isWord(key.words, text);
}

} // namespace

bool isNumber(const QString &text)
{
    // Accepts "1.", ".5", "-2e3" and "&hFF"; refuses "", "1,5", "&h" and a signed "&h" number.
    // Blanks around the number fail too, so callers trim first.
    static const QRegularExpression number(
        QStringLiteral(R"(^(?:[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?|&[hH][0-9A-Fa-f]+)$)"));
    return number.match(text).hasMatch();
}

bool Convertible(const QString &name, const QString &value)
{
    const SettingKey *key = SettingsKeyTable::find(name.trimmed());
    if (!key)
        return false;
    const QString text = value.trimmed();
    switch (key->form) {
    case SettingForm::Boolean:
        return isBoolean(text);
    case SettingForm::Integer:
    case SettingForm::Real:
    case SettingForm::Colour:
        return isNumber(text);
    case SettingForm::Hex:
    case SettingForm::SpacedHex:
        return ScriptEngine::isHexText(text);
    case SettingForm::Word:
        return isWordValue(*key, text);
    case SettingForm::Frame: {
        bool ok = false;
        // Only ok matters here; the converted value is dropped.
        SettingsValue::frameValue(text, &ok);
        return ok;
    }
    case SettingForm::Trace:
        return isTrace(text);
    default:
        return true;
    }
}

} // namespace ParameterCheck
