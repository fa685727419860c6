#pragma once

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QStringView>

#include <optional>

// Turns the time stamp at the start of a received line into the chart's X value: seconds since
// a reference instant (elapsed time) or since local midnight (time of day), divided by the time
// unit. It reads back every form the program's own time stamps take: the SQL form, the
// locale's long and short date-and-time forms, clock times with or without milliseconds, and
// locale times in two or more parts without a date.
class ChartTimeStampReader
{
public:
    // timeReference 0 elapsed since reference, 1 time of day; scaleRatio the time unit in
    // seconds; updateTime supplies the date of stamps that carry none.
    ChartTimeStampReader(int timeReference, double scaleRatio, const QDateTime &reference,
                         const QDateTime &updateTime, const QLocale &locale = QLocale());

    // The X value, or nothing when the line is to be dropped: an empty or unreadable stamp, a
    // clock time without three parts, or a value that is no finite number.
    std::optional<double> xValue(QStringView stamp) const;

    // The date-time a stamp stands for (local time), or an invalid one.
    QDateTime dateTimeOf(QStringView stamp) const;

private:
    QDateTime clockTime(QStringView stamp) const;
    QDateTime localeForm(const QString &stamp) const;
    QDateTime withoutDate(const QString &text) const;
    QDateTime parseLocale(const QString &text) const;
    QStringList localeFormats() const;

    int mTimeReference;
    double mScaleRatio;
    QDateTime mReference;
    QDateTime mUpdateTime;
    QLocale mLocale;
    // The date-and-time formats of the locale, the last one that matched first.
    mutable QStringList mFormats;
};
