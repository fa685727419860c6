#include "app/App.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Tuesday 5 March 2024, 07:08:09.010 UTC.
QDateTime sample()
{
    return QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 10), QTimeZone::utc());
}

class TimeStamps : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        App::setClock(nullptr);
    }
};

bool isAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() > 127 || c == QLatin1Char('?'))
            return false;
    }
    return true;
}

} // namespace

TEST_F(TimeStamps, FixedFormsTable)
{
    struct Case
    {
        int type;
        int kind;
        QString expected;
    };
    const QList<Case> cases = {
        {0, 0, "2024-03-05 07:08:09"},
        {1, 0, "07:08:09"},
        {2, 0, "07:08:09.010"},
        {2, 1, "07:08:09.010"},
        {2, 2, "07:08:09.010"},
        {2, 7, "07:08:09.010"},
        {3, 0, ""},
        {-1, 0, ""},
        {0, 3, ""},
        {1, 3, ""},
        {0, -1, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(App::GetTimeStamp(c.type, c.kind, sample()), c.expected)
            << c.type << "," << c.kind;
    }
}

TEST_F(TimeStamps, MillisecondsAreTruncatedAndMidnightIsZero)
{
    const QDateTime midnight(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());
    EXPECT_EQ(App::GetTimeStamp(2, 0, midnight), "00:00:00.000");
    const QDateTime almostTen(QDate(2024, 1, 1), QTime(23, 59, 59, 9), QTimeZone::utc());
    EXPECT_EQ(App::GetTimeStamp(2, 0, almostTen), "23:59:59.009");
}

TEST_F(TimeStamps, LocaleFormsTable)
{
    // Kinds 1 and 2 are the locale's short date with its long or short time, date left out for
    // type 1, every character outside ASCII (and every "?") turned into one blank.
    const QList<QLocale> locales = {QLocale(QLocale::English, QLocale::UnitedStates),
                                    QLocale(QLocale::Russian),
                                    QLocale(QLocale::Arabic, QLocale::Egypt),
                                    QLocale(QLocale::Chinese), QLocale(QLocale::German)};
    struct Case
    {
        int type;
        int kind;
        bool withDate;
        QLocale::FormatType timeStyle;
    };
    const QList<Case> cases = {{0, 1, true, QLocale::LongFormat},
                               {0, 2, true, QLocale::ShortFormat},
                               {1, 1, false, QLocale::LongFormat},
                               {1, 2, false, QLocale::ShortFormat}};
    for (const QLocale &locale : locales) {
        QLocale::setDefault(locale);
        for (const Case &c : cases) {
            QString raw = locale.toString(sample().time(), c.timeStyle);
            if (c.withDate)
                raw = locale.toString(sample().date(), QLocale::ShortFormat) + " " + raw;
            const QString text = App::GetTimeStamp(c.type, c.kind, sample());
            SCOPED_TRACE(locale.name().toStdString() + " " + std::to_string(c.type) + "," +
                         std::to_string(c.kind));
            ASSERT_EQ(text.size(), raw.size());
            EXPECT_TRUE(isAscii(text)) << text.toStdString();
            for (qsizetype i = 0; i < raw.size(); ++i) {
                const bool replaced = raw.at(i).unicode() > 127 || raw.at(i) == QLatin1Char('?');
                EXPECT_EQ(text.at(i), replaced ? QLatin1Char(' ') : raw.at(i));
            }
        }
    }
}

TEST_F(TimeStamps, NoTimeMeansTheClock)
{
    App::setClock([] { return sample(); });
    EXPECT_EQ(App::GetTimeStamp(0, 0), "2024-03-05 07:08:09");
    EXPECT_EQ(App::GetTimeStamp(2, 0), "07:08:09.010");
    App::setClock(nullptr);
    const QString live = App::GetTimeStamp(1, 0);
    EXPECT_EQ(live.size(), 8);
    EXPECT_EQ(live.at(2), QLatin1Char(':'));
}
