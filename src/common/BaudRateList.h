#pragma once

#include <QList>
#include <QString>

// The baud rates offered to the user: sixteen built-in rates plus those of "baudrates.ini", and
// the rate codes the serial connection's baud setting takes for the built-in rates.
class BaudRateList
{
public:
    static const QList<int> &builtInRates();

    // The application's list: built-in rates plus the file's, sorted, duplicates kept. The file
    // is looked for in the program's folder, then in the preferences folder.
    static QList<int> GetBaudrates();
    static QList<int> GetBaudrates(const QString &programFolder, const QString &preferencesFolder);
    // The rates a file's text adds: one per line, its leading number cut to a whole number;
    // lines whose rate would be below 1 (or beyond an int) are dropped.
    static QList<int> ratesFromText(const QString &text);
    // A window's list: the application's plus its custom rate when above 0 and not listed yet.
    static QList<int> windowRates(const QList<int> &applicationRates, int customRate);

    // The code (0 to 15) of a built-in rate, else -1.
    static int rateCode(int rate);
    // The value for the serial baud setting: the code of a built-in rate, the rate itself when the
    // window lists it, else the code of 9600.
    static int GetSerialBaudRate(int rate, const QList<int> &windowRates);
    // The rate a baud-setting value stands for: codes 0 to 15 are the built-in rates (so plain
    // rates below 16 cannot be expressed), anything else is the rate itself.
    static int rateForSerialValue(int value);
};
