/*
 * Translates between the numbers the program holds and the words settings text uses for them. Most
 * named pairs are thin wrappers that pick a word family and pass through wordFor or valueFor,
 * which search one set of tables built at first use and constant afterwards. Booleans and the long
 * parity words bypass the tables when written, and baud rates depend on a rate list the caller
 * passes in. Nothing here reports an error: unknown input becomes a fallback, so a caller that
 * must tell the two apart asks knowsWord or isBoolWord first.
 */
#include "SettingsConversions.h"

#include "SettingsValue.h"

#include <QHash>

#include <optional>

namespace SettingsConversions {

namespace {

using Words = QList<std::pair<qint64, QString>>;
using Aliases = QList<std::pair<QString, qint64>>;

// Unless a family says otherwise, an unknown value is written as an empty string and an unknown
// word is read as 0.
WordTable table(Words words, QString writeFallback = QString(), Aliases aliases = {})
{
    return WordTable{std::move(words), std::move(aliases), std::move(writeFallback), 0};
}

QHash<int, WordTable> buildTables()
{
    QHash<int, WordTable> t;
    t.insert(int(SettingWords::DataBits), table({{0, "5"}, {1, "6"}, {2, "7"}, {3, "8"}}));
    // The one family whose reading fallback is not 0: an unknown word gives 3, which is written as
    // "8".
    t[int(SettingWords::DataBits)].readFallback = 3;
    t.insert(int(SettingWords::Parity),
             table({{0, "N"}, {1, "O"}, {2, "E"}, {3, "S"}, {4, "M"}}, QString(),
                   {{"None", 0}, {"Odd", 1}, {"Even", 2}, {"Space", 3}, {"Mark", 4}}));
    // Values are not the stop bit counts: "1" reads as 0 and "1.5" as 1. An unknown word gives 0,
    // so it means "1", not the word "0", whose value is -1.
    t.insert(int(SettingWords::StopBits), table({{-1, "0"}, {0, "1"}, {1, "1.5"}, {2, "2"}}));
    t.insert(int(SettingWords::EnterKey),
             table({{0, "CRLF"}, {1, "CR"}, {2, "LF"}, {3, "Custom"}, {4, "None"}}));
    t.insert(int(SettingWords::TerminalMode), table({{0, "Raw"}, {1, "Line"}}));
    // Further words are only read: "Graph" gives 2, and 2 is written back as "Chart".
    t.insert(
        int(SettingWords::ViewerMode),
        table({{0, "Plain"}, {1, "Hex"}, {2, "Chart"}, {3, "Raster"}}, QString(), {{"Graph", 2}}));
    // "Unknown" is written for a value outside the table but is not a word of it, so reading it
    // back gives 0, "Raw".
    t.insert(int(SettingWords::CaptureFormat),
             table({{0, "Raw"}, {1, "Hex"}, {2, "Plain"}}, QStringLiteral("Unknown")));
    t.insert(int(SettingWords::TimeStampFormat),
             table({{0, "DateTime"}, {1, "Time"}, {2, "Time+Millis"}}, QString(),
                   {{"AbsDateTime", 0}, {"AbsTime", 1}, {"RelTime", 2}}));
    t.insert(int(SettingWords::ChartXAxisDataSource),
             table({{0, "None"}, {1, "FromFirstDataColumn"}, {2, "FromTimestamps"}}));
    t.insert(int(SettingWords::TimeReference),
             table({{0, "ElapsedTime"}, {1, "TimeOfDay"}}, QStringLiteral("ElapsedTime"),
                   {{"Elapsed", 0}}));
    t.insert(int(SettingWords::FileXferMode),
             table({{0, "Raw"}, {1, "XMODEM"}, {2, "XMODEMCRC"}, {3, "XMODEM1K"}, {4, "YMODEM"}},
                   QStringLiteral("Unknown")));
    return t;
}

// Indexed by the parity value, so the order must match the Parity table: 2 is "E" there and "Even"
// here.
const QString kLongParity[] = {QStringLiteral("None"), QStringLiteral("Odd"),
                               QStringLiteral("Even"), QStringLiteral("Space"),
                               QStringLiteral("Mark")};

} // namespace

const WordTable &wordTable(SettingWords words)
{
    // Built once, on the first call, and never changed, so the references handed out stay valid
    // while the program runs.
    static const QHash<int, WordTable> tables = buildTables();
    // Serves None and BaudRate, which have no table: each value gives an empty word and each text
    // gives 0.
    static const WordTable empty;
    const auto it = tables.constFind(int(words));
    return it == tables.constEnd() ? empty : it.value();
}

QString wordFor(SettingWords words, qint64 value)
{
    const WordTable &t = wordTable(words);
    for (const auto &[v, word] : t.words) {
        if (v == value)
            return word;
    }
    return t.writeFallback;
}

namespace {

// An empty result means no match, which keeps a real 0 apart from the fallback: for DataBits "5"
// gives 0, while " 5" with its space gives nothing and valueFor turns that into 3.
std::optional<qint64> lookUp(SettingWords words, const QString &text)
{
    const WordTable &t = wordTable(words);
    for (const auto &[v, word] : t.words) {
        if (text.compare(word, Qt::CaseInsensitive) == 0)
            return v;
    }
    for (const auto &[word, v] : t.readAliases) {
        if (text.compare(word, Qt::CaseInsensitive) == 0)
            return v;
    }
    return std::nullopt;
}

} // namespace

qint64 valueFor(SettingWords words, const QString &text)
{
    return lookUp(words, text).value_or(wordTable(words).readFallback);
}

bool knowsWord(SettingWords words, const QString &text)
{
    return lookUp(words, text).has_value();
}

QString c_bool2str(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Everything but "true" is false, "1" and "yes" included; isBoolWord tells a written "false" from
// such text.
bool c_str2bool(const QString &text)
{
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

bool isBoolWord(const QString &text)
{
    return c_str2bool(text) || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

QString c_DataBits_val2Str(qint64 value)
{
    return wordFor(SettingWords::DataBits, value);
}
qint64 c_DataBits_str2val(const QString &text)
{
    return valueFor(SettingWords::DataBits, text);
}

QString c_Parity_val2str(qint64 value, bool longForm)
{
    // The range check guards the array index; a value outside 0 to 4 gives an empty string, as the
    // short form does.
    if (longForm)
        return value >= 0 && value <= 4 ? kLongParity[value] : QString();
    return wordFor(SettingWords::Parity, value);
}
// Takes both forms, since the long words are further words of the table: "E" and "Even" give 2.
qint64 c_Parity_str2val(const QString &text)
{
    return valueFor(SettingWords::Parity, text);
}

QString c_StopBits_val2str(qint64 value)
{
    return wordFor(SettingWords::StopBits, value);
}
qint64 c_StopBits_str2val(const QString &text)
{
    return valueFor(SettingWords::StopBits, text);
}

QString c_EnterKeyEmulation_val2str(qint64 value)
{
    return wordFor(SettingWords::EnterKey, value);
}
qint64 c_EnterKeyEmulation_str2val(const QString &text)
{
    return valueFor(SettingWords::EnterKey, text);
}

QString c_TerminalMode_val2str(qint64 value)
{
    return wordFor(SettingWords::TerminalMode, value);
}
qint64 c_TerminalMode_str2val(const QString &text)
{
    return valueFor(SettingWords::TerminalMode, text);
}

QString c_ViewerMode_val2str(qint64 value)
{
    return wordFor(SettingWords::ViewerMode, value);
}
qint64 c_ViewerMode_str2val(const QString &text)
{
    return valueFor(SettingWords::ViewerMode, text);
}

QString c_CaptureFormat_val2str(qint64 value)
{
    return wordFor(SettingWords::CaptureFormat, value);
}
qint64 c_CaptureFormat_str2val(const QString &text)
{
    return valueFor(SettingWords::CaptureFormat, text);
}

QString c_TimeStampFormat_val2str(qint64 value)
{
    return wordFor(SettingWords::TimeStampFormat, value);
}
qint64 c_TimeStampFormat_str2val(const QString &text)
{
    return valueFor(SettingWords::TimeStampFormat, text);
}

QString c_ChartXAxisDataSource_val2str(qint64 value)
{
    return wordFor(SettingWords::ChartXAxisDataSource, value);
}
qint64 c_ChartXAxisDataSource_str2val(const QString &text)
{
    return valueFor(SettingWords::ChartXAxisDataSource, text);
}

QString c_TimeReference_val2str(qint64 value)
{
    return wordFor(SettingWords::TimeReference, value);
}
qint64 c_TimeReference_str2val(const QString &text)
{
    return valueFor(SettingWords::TimeReference, text);
}

QString c_FileXferMode_val2str(qint64 value)
{
    return wordFor(SettingWords::FileXferMode, value);
}
qint64 c_FileXferMode_str2val(const QString &text)
{
    return valueFor(SettingWords::FileXferMode, text);
}

// A custom rate must be in the list before it is written: 12345 missing from it comes out as
// "9600", and the real rate is lost from the text.
QString c_BaudRate_val2str(qint64 rate, const QList<qint64> &baudRates)
{
    return baudRates.contains(rate) ? QString::number(rate) : QStringLiteral("9600");
}

BaudRateReading c_BaudRate_str2val(const QString &text, const QList<qint64> &baudRates)
{
    const qint64 rate = SettingsValue::toInteger(text);
    // The list is asked first, so a listed rate is never flagged as custom.
    if (baudRates.contains(rate))
        return {rate, false};
    if (rate < 1)
        return {9600, false};
    // The list is not changed here. With 12345 unlisted the result is 12345 and true, and the
    // caller has to act on the flag.
    return {rate, true};
}

} // namespace SettingsConversions
