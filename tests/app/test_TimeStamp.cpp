/*
 * Checks the text that GetTimeStamp makes of a point in time. The type selects date with time (0),
 * time alone (1) or time with milliseconds (2); the kind selects the fixed form (0) or one of two
 * locale forms (1 and 2). Expected texts are literals or are built from the same QLocale and then
 * reduced to ASCII. The default locale and the App clock are shared by the whole process, so the
 * fixture sets the first before each test and restores both afterwards.
 */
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
        // This also runs after a failed assertion, so a test that stops early leaves neither its
        // locale nor its fixed clock to the next one.
        QLocale::setDefault(QLocale::system());
        App::setClock(nullptr);
    }
};

// A question mark fails as well, because that is what a lossy conversion puts in place of a
// character it cannot represent.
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
    // Type 2 gives the same text whatever the kind, even 7. An unknown type gives empty text, and
    // so does a kind of 3 or -1 with the types tried here.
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
    // 9 milliseconds are padded to three digits, and the last second of the day is not rounded up
    // to the next.
    const QDateTime almostTen(QDate(2024, 1, 1), QTime(23, 59, 59, 9), QTimeZone::utc());
    EXPECT_EQ(App::GetTimeStamp(2, 0, almostTen), "23:59:59.009");
}

namespace {

// Works on single UTF-16 units, so the length stays the same and a character stored as a surrogate
// pair becomes two blanks.
QString asciiLike(const QString &raw)
{
    QString text = raw;
    for (QChar &c : text) {
        if (c.unicode() > 127 || c == QLatin1Char('?'))
            c = QLatin1Char(' ');
    }
    return text;
}

const QList<QLocale> &someLocales()
{
    static const QList<QLocale> locales = {QLocale(QLocale::English, QLocale::UnitedStates),
                                           QLocale(QLocale::Russian),
                                           QLocale(QLocale::Arabic, QLocale::Egypt),
                                           QLocale(QLocale::Chinese), QLocale(QLocale::German)};
    return locales;
}

} // namespace

TEST_F(TimeStamps, LongLocaleFormsTable)
{
    // Kind 1 is the locale's short date with its long time, date left out for type 1, every
    // character outside ASCII (and every "?") turned into one blank.
    for (const QLocale &locale : someLocales()) {
        QLocale::setDefault(locale);
        for (const int type : {0, 1}) {
            QString raw = locale.toString(sample().time(), QLocale::LongFormat);
            if (type == 0)
                raw = locale.toString(sample().date(), QLocale::ShortFormat) + " " + raw;
            const QString text = App::GetTimeStamp(type, 1, sample());
            SCOPED_TRACE(locale.name().toStdString() + " " + std::to_string(type));
            EXPECT_TRUE(isAscii(text)) << text.toStdString();
            EXPECT_EQ(text, asciiLike(raw));
        }
    }
}

// Kind 2 is the medium time form: hours, minutes and seconds without the time zone.
TEST_F(TimeStamps, MediumLocaleFormsKeepTheSeconds)
{
    struct Case
    {
        QLocale locale;
        int type;
        QString expected;
    };
    const QList<Case> cases = {
        {QLocale(QLocale::English, QLocale::UnitedStates), 1, "7:08:09 AM"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 0, "3/5/24 7:08:09 AM"},
        {QLocale(QLocale::German), 1, "07:08:09"},
        {QLocale(QLocale::German), 0, "05.03.24 07:08:09"},
    };
    for (const Case &c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(App::GetTimeStamp(c.type, 2, sample()), c.expected)
            << c.locale.name().toStdString() << " " << c.type;
    }
    for (const QLocale &locale : someLocales()) {
        QLocale::setDefault(locale);
        const QString text = App::GetTimeStamp(1, 2, sample());
        SCOPED_TRACE(locale.name().toStdString() + ": " + text.toStdString());
        EXPECT_TRUE(isAscii(text));
        // The seconds are asked for in the locale's own digits and reduced in the same way as the
        // result, since digits outside ASCII have become blanks there too.
        EXPECT_TRUE(text.contains(asciiLike(locale.toString(sample().time(), "ss"))));
        const QString zone = asciiLike(locale.toString(sample().time(), "t")).trimmed();
        // A zone name wholly outside ASCII is empty after blanking and trimming. Every text
        // contains the empty string, so the check below would then fail for no reason.
        if (!zone.isEmpty()) {
            EXPECT_FALSE(text.contains(zone));
        }
        EXPECT_EQ(App::GetTimeStamp(0, 2, sample()),
                  asciiLike(locale.toString(sample().date(), QLocale::ShortFormat)) + " " + text);
    }
}

TEST_F(TimeStamps, NoTimeMeansTheClock)
{
    // Leaving out the third argument makes GetTimeStamp ask the clock, which is fixed here to give
    // predictable text.
    App::setClock([] { return sample(); });
    EXPECT_EQ(App::GetTimeStamp(0, 0), "2024-03-05 07:08:09");
    EXPECT_EQ(App::GetTimeStamp(2, 0), "07:08:09.010");
    App::setClock(nullptr);
    const QString live = App::GetTimeStamp(1, 0);
    // The real time cannot be predicted, so only the shape is checked: "hh:mm:ss" has 8 characters
    // with a colon at index 2.
    EXPECT_EQ(live.size(), 8);
    EXPECT_EQ(live.at(2), QLatin1Char(':'));
}
