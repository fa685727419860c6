#pragma once

#include "settings/SettingForm.h"

#include <QList>
#include <QString>

// The conversion pairs of the settings words: each turns a value into its word and a word back
// into the value, with a fixed fallback for what it does not know. Words match as whole texts,
// letter case ignored, without trimming.
namespace SettingsConversions {

// One word table: the words written for each value, further words read, and the fallbacks.
struct WordTable
{
    QList<std::pair<qint64, QString>> words;       // value -> written word (first one wins)
    QList<std::pair<QString, qint64>> readAliases; // further words accepted when reading
    QString writeFallback;                         // word for a value outside the table
    qint64 readFallback = 0;                       // value for an unmatched word
};

// The table of a word family; BaudRate has none (it depends on the window's rate list) and
// Parity's gives the one-letter words.
const WordTable &wordTable(SettingWords words);
QString wordFor(SettingWords words, qint64 value);
qint64 valueFor(SettingWords words, const QString &text);
// Whether the text is one of the table's words or further words read, not left to the fallback.
bool knowsWord(SettingWords words, const QString &text);

QString c_bool2str(bool value);
bool c_str2bool(const QString &text);
// Whether the text is "true" or "false" in any letter case, the words c_bool2str writes.
bool isBoolWord(const QString &text);

QString c_DataBits_val2Str(qint64 value);
qint64 c_DataBits_str2val(const QString &text);
QString c_Parity_val2str(qint64 value, bool longForm);
qint64 c_Parity_str2val(const QString &text);
QString c_StopBits_val2str(qint64 value);
qint64 c_StopBits_str2val(const QString &text);
QString c_EnterKeyEmulation_val2str(qint64 value);
qint64 c_EnterKeyEmulation_str2val(const QString &text);
QString c_TerminalMode_val2str(qint64 value);
qint64 c_TerminalMode_str2val(const QString &text);
QString c_ViewerMode_val2str(qint64 value);
qint64 c_ViewerMode_str2val(const QString &text);
QString c_CaptureFormat_val2str(qint64 value);
qint64 c_CaptureFormat_str2val(const QString &text);
QString c_TimeStampFormat_val2str(qint64 value);
qint64 c_TimeStampFormat_str2val(const QString &text);
QString c_ChartXAxisDataSource_val2str(qint64 value);
qint64 c_ChartXAxisDataSource_str2val(const QString &text);
QString c_TimeReference_val2str(qint64 value);
qint64 c_TimeReference_str2val(const QString &text);
QString c_FileXferMode_val2str(qint64 value);
qint64 c_FileXferMode_str2val(const QString &text);

// The rate in decimal when the window's list holds it, else "9600".
QString c_BaudRate_val2str(qint64 rate, const QList<qint64> &baudRates);

struct BaudRateReading
{
    qint64 rate = 9600;
    bool newCustomRate = false; // the window stores it as its custom rate and rebuilds its list
};
// The number at the start of the text cut toward zero: a listed rate as it is, below 1 gives
// 9600, any other becomes the window's custom rate.
BaudRateReading c_BaudRate_str2val(const QString &text, const QList<qint64> &baudRates);

} // namespace SettingsConversions
