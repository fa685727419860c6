/*
 * Builds the rate lists and translates between a rate and the value given to the serial
 * connection. The position of a rate in the built-in table is its code, so 300 is 0 and 9600 is 8.
 * Lists grow from the built-in rates through the file's to the window's custom rate, and
 * GetSerialBaudRate() takes the window's list.
 */
#include "common/BaudRateList.h"

#include "common/LeadingNumber.h"
#include "platform/Folders.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

QString findFile(const QString &programFolder, const QString &preferencesFolder)
{
    const QString name = QStringLiteral("/baudrates.ini");
    // The first file found is the only one read; the two are not merged.
    if (QFile::exists(programFolder + name))
        return programFolder + name;
    if (QFile::exists(preferencesFolder + name))
        return preferencesFolder + name;
    return {};
}

} // namespace

const QList<int> &BaudRateList::builtInRates()
{
    // The order is part of the code mapping: inserting a rate shifts the code of each later one.
    static const QList<int> rates{300,  600,   1200,  1800,  2400,  3600,  4800,   7200,
                                  9600, 14400, 19200, 28800, 38400, 57600, 115200, 230400};
    return rates;
}

QList<int> BaudRateList::GetBaudrates()
{
    return GetBaudrates(Platform::programFolder(), Platform::applicationDataFolder());
}

QList<int> BaudRateList::GetBaudrates(const QString &programFolder,
                                      const QString &preferencesFolder)
{
    QList<int> rates = builtInRates();
    const QString path = findFile(programFolder, preferencesFolder);
    if (!path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            rates += ratesFromText(QString::fromUtf8(file.readAll()));
    }
    std::stable_sort(rates.begin(), rates.end());
    return rates;
}

QList<int> BaudRateList::ratesFromText(const QString &text)
{
    // CR LF is tried first, so a Windows line end counts as one break and not two.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QList<int> rates;
    for (const QString &line : text.split(lineEnd)) {
        // Cutting comes before the range check: 0.9 becomes 0 and is dropped, 110.7 becomes 110.
        const double value = std::trunc(leadingNumber(line));
        // A rate below 1 would make the time of a character, and so a break, endless.
        if (value >= 1 && value <= double(INT_MAX))
            rates.append(int(value));
    }
    return rates;
}

QList<int> BaudRateList::windowRates(const QList<int> &applicationRates, int customRate)
{
    QList<int> rates = applicationRates;
    if (customRate > 0 && !rates.contains(customRate)) {
        rates.append(customRate);
        std::stable_sort(rates.begin(), rates.end());
    }
    return rates;
}

int BaudRateList::rateCode(int rate)
{
    return int(builtInRates().indexOf(rate));
}

int BaudRateList::GetSerialBaudRate(int rate, const QList<int> &windowRates)
{
    const int code = rateCode(rate);
    if (code >= 0)
        return code;
    // With 250000 listed the value is 250000; unlisted it is 8, the code of 9600.
    if (windowRates.contains(rate))
        return rate;
    return rateCode(9600);
}

int BaudRateList::rateForSerialValue(int value)
{
    if (value >= 0 && value < builtInRates().size())
        return builtInRates().at(value);
    return value;
}
