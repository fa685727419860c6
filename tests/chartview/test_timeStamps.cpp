// Time stamps at the start of received lines read back into X values.
#include "app/App.h"
#include "charts/ChartDataExtractor.h"
#include "charts/ChartTimeStampReader.h"
#include "core/TerminalSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QDateTime kToday(QDate::currentDate(), QTime(12, 0, 0));

// With 1 as its first argument the reader gives seconds since midnight, which need no reference
// time, so a null one will do.
std::optional<double> timeOfDay(const char *stamp, const QLocale &locale = QLocale::c())
{
    return ChartTimeStampReader(1, 1.0, QDateTime(), kToday, locale)
        .xValue(QString::fromLatin1(stamp));
}

// Restores the default locale at the end of a test that changes it.
struct LocaleScope
{
    // A default-constructed QLocale is the current default. As a member it is initialised before
    // the constructor's body runs, so it holds the old locale by the time setDefault replaces it.
    QLocale saved;
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(saved); }
};

} // namespace

TEST(ChartTimeStamps, ClockTimesAndTheirFractions)
{
    // 12:30:45 is 12 * 3600 + 30 * 60 + 45 = 45045. The digits after the point are a count of
    // milliseconds, not a decimal fraction: ".5" adds 0.005 and only ".500" adds half a second.
    const struct
    {
        const char *stamp;
        double x;
    } cases[] = {{"12:30:45", 45045},       {"12:30:45.007", 45045.007},
                 {"12:30:45.5", 45045.005}, {"12:30:45.500", 45045.5},
                 {"00:00:00", 0},           {"23:59:59.999", 86399.999}};
    for (const auto &c : cases) {
        const auto x = timeOfDay(c.stamp);
        ASSERT_TRUE(x.has_value()) << c.stamp;
        EXPECT_NEAR(*x, c.x, 1e-9) << c.stamp;
    }
}

TEST(ChartTimeStamps, UnreadableStampsDropTheLine)
{
    // Covers missing seconds, hours, minutes and months out of range, and a fraction of four
    // digits. Each must give no value rather than 0, which would be a valid X at midnight.
    for (const char *stamp : {"12:30", "", "1.2.3", "25:00:00", "12:61:00", "ab:cd:ef x",
                              "12:30:45.1234", "2024-13-45 10:00:00"})
        EXPECT_FALSE(timeOfDay(stamp).has_value()) << stamp;
}

// Hours and minutes alone are no clock time, also where the locale writes its short time so.
TEST(ChartTimeStamps, HoursAndMinutesAloneDropTheLineInEveryLocale)
{
    for (const QLocale &locale :
         {QLocale(QLocale::German, QLocale::Germany),
          QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale::c()}) {
        // The extractor below is given no locale, so the default is switched for it; the reader in
        // timeOfDay gets the same locale as an argument.
        LocaleScope scope(locale);
        EXPECT_FALSE(timeOfDay("12:30", locale).has_value()) << locale.name().toStdString();
        ChartSettings s = TerminalSettings().chart;
        s.ChartXAxisDataSource = 2;
        s.ChartTimeReference = 1;
        const ChartDataExtractor extractor(s, 1 << 20, QDateTime(), kToday);
        const std::optional<ChartData> data =
            extractor.extract("12:30 --> 5\n12:30:10 --> 6\n7:05 --> 8\n");
        ASSERT_TRUE(data.has_value());
        ASSERT_EQ(data->pointCount(), 1) << locale.name().toStdString();
        // Only the middle line has seconds: 45000 + 10. The lines around it leave no point behind.
        EXPECT_EQ(data->x.at(0), 45010.0);
    }
}

TEST(ChartTimeStamps, ElapsedTimeCountsFromTheReferenceInTheTimeUnit)
{
    const QDateTime reference(QDate(2024, 3, 1), QTime(10, 15, 0));
    // With 0 as its first argument X is the time since the reference divided by the unit, and
    // stamps before the reference give negative values. In minutes, 90 s / 60 = 1.5.
    const ChartTimeStampReader seconds(0, 1.0, reference, kToday);
    EXPECT_EQ(seconds.xValue(u"2024-03-01 10:15:30"), 30.0);
    EXPECT_EQ(seconds.xValue(u"2024-03-01 10:14:00"), -60.0);
    const ChartTimeStampReader minutes(0, 60.0, reference, kToday);
    EXPECT_EQ(minutes.xValue(u"2024-03-01 10:16:30"), 1.5);
    // Elapsed time has no meaning without a reference, so a null one gives no value.
    const ChartTimeStampReader never(0, 1.0, QDateTime(), kToday);
    EXPECT_FALSE(never.xValue(u"2024-03-01 10:16:30").has_value());
    // A unit of 0 gives no value even for clock times, where the reference plays no part.
    const ChartTimeStampReader zeroUnit(1, 0.0, reference, kToday);
    EXPECT_FALSE(zeroUnit.xValue(u"10:16:30").has_value());
}

TEST(ChartTimeStamps, LocaleForms)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const ChartTimeStampReader reader(1, 1.0, QDateTime(), kToday, us);
    // 10 PM is hour 22: 22 * 3600 + 15 * 60 + 30 = 80130. A date in the stamp does not change X
    // here, but dateTimeOf still returns it.
    EXPECT_EQ(reader.xValue(u"10:15:30 PM"), 80130.0);
    EXPECT_EQ(reader.xValue(u"Mar 1, 2024 10:15:30 AM"), 36930.0);
    EXPECT_EQ(reader.dateTimeOf(u"Mar 1, 2024 10:15:30 AM").date(), QDate(2024, 3, 1));
    EXPECT_EQ(reader.dateTimeOf(u"3/1/24 10:15 AM").date(), QDate(2024, 3, 1));
    // A stamp of the year 2000 is moved to the update's day.
    EXPECT_EQ(reader.dateTimeOf(u"1/1/00 10:15 AM").date(), kToday.date());
}

TEST(ChartTimeStamps, EveryFormTheProgramWritesReadsBack)
{
    // Seconds and milliseconds are not zero, so a form that drops them gives a different X.
    const QDateTime when(QDate::currentDate(), QTime(21, 7, 5, 250));
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::English, QLocale::UnitedKingdom)}) {
        // GetTimeStamp takes no locale, so the default is set to the one the reader is given.
        LocaleScope scope(locale);
        for (int type = 0; type <= 2; ++type) {
            for (int kind = 0; kind <= 2; ++kind) {
                // As the chart sees it: blanks reduced, in front of the separator.
                const QByteArray line = ChartDataExtractor::normalised(
                    App::GetTimeStamp(type, kind, when).toLatin1() + " --> 1");
                const QString stamp = QString::fromLatin1(line.first(line.indexOf(" --> ")));
                const ChartTimeStampReader reader(1, 1.0, QDateTime(), kToday, locale);
                const std::optional<double> x = reader.xValue(stamp);
                ASSERT_TRUE(x.has_value()) << locale.name().toStdString() << " " << type << "/"
                                           << kind << " " << stamp.toStdString();
                // Some forms keep only minutes, some seconds, one the milliseconds.
                const double exact = 21 * 3600 + 7 * 60 + 5.25;
                // A form without seconds reads back as 76020 instead of 76025.25. The bound allows
                // for that loss but not for a wrong hour, such as a lost PM.
                EXPECT_LE(std::abs(*x - exact), 60.0) << stamp.toStdString();
                if (type == 2) {
                    EXPECT_DOUBLE_EQ(*x, exact);
                }
                EXPECT_EQ(reader.dateTimeOf(stamp).date(), when.date()) << stamp.toStdString();
            }
        }
    }
}
