// Received text to chart points: lines, fields, clean-up, filters, X columns and scaling.
#include "charts/ChartDataExtractor.h"
#include "charts/ChartNumbers.h"
#include "core/TerminalSettings.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The points as text: "x:y0,y1,..." per point, blank between points.
QString shape(const std::optional<ChartData> &data)
{
    if (!data)
        return QStringLiteral("<none>");
    QStringList points;
    for (qsizetype k = 0; k < data->pointCount(); ++k) {
        QStringList ys;
        for (const SparseValues &column : data->columns)
            ys.append(ChartNumbers::format(column.at(k)));
        points.append(ChartNumbers::format(data->x.at(k)) + u':' + ys.join(u','));
    }
    return QString::number(data->traceCount()) + u'|' + points.join(u' ');
}

std::optional<ChartData> extract(const QByteArray &text, const ChartSettings &s = {},
                                 qint64 bufferSize = 10000)
{
    const QDateTime now = QDateTime::currentDateTime();
    return ChartDataExtractor(s, bufferSize, now, now).extract(text);
}

} // namespace

TEST(ChartExtraction, TextToPointsTable)
{
    // X counts only the lines that gave a point, so blank lines and plain words take no number.
    // Text may follow a number (12.5V), while "T=-3.5" and "x.5" are read from their first digit,
    // which loses the sign and the point. "1a2", "nan" and the overflowing 1e999 give no value at
    // all, and the numbers after them move up a trace.
    const struct
    {
        const char *text;
        const char *points;
    } cases[] = {
        {"12.5V, 3\t4\n", "3|0:12.5,3,4"},
        {"T=-3.5\n", "1|0:3.5"},
        {"Temp 21.5 C\n", "1|0:21.5"},
        {"1a2 7\n", "1|0:7"},
        {"x.5\n", "1|0:5"},
        {"1 2 3\n4 5\n", "3|0:1,2,3 1:4,5,0"},
        {"4 5\n1 2 3\n", "3|0:4,5,0 1:1,2,3"},
        {"\n   \nwords only\n1\n", "1|0:1"},
        {"1\r\n2\r3\n4", "1|0:1 1:2 2:3 3:4"},
        {"1  \t  2\n", "2|0:1,2"},
        {"5\n6", "1|0:5 1:6"},
        {"\x1b[31m7\x1b[0m 8\n", "1|0:8"},
        {"1e999 2 nan 3\n", "2|0:2,3"},
        {"", "1|"},
        {"no numbers", "1|"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shape(extract(c.text)), QString::fromLatin1(c.points)) << c.text;
}

TEST(ChartExtraction, TheFieldCountFilterAndTheDataColumn)
{
    ChartSettings restricted = TerminalSettings().chart;
    restricted.ChartRestrictNoOfDatapoints = true;
    restricted.ChartNoOfDatapoints = 2;
    // Only lines with exactly two numbers pass. Dropped lines take no X, so "3 4" lands at 1.
    EXPECT_EQ(shape(extract("1\n1 2\n1 2 3\n3 4\n", restricted)), QStringLiteral("2|0:1,2 1:3,4"));
    ChartSettings column = TerminalSettings().chart;
    column.ChartXAxisDataSource = 1;
    column.ChartXDataColumn = 3;
    // The X column counts from 1. "1 2" has no third number and is dropped, and the column that
    // gives X stays a trace as well.
    EXPECT_EQ(shape(extract("1 2\n10 20 30 40\n5 6 7\n", column)),
              QStringLiteral("4|30:10,20,30,40 7:5,6,7,0"));
    column.ChartXDataColumn = 0;
    EXPECT_EQ(shape(extract("1 2\n", column)), QStringLiteral("1|"));
}

TEST(ChartExtraction, ScalingNeedsASettingForEveryTraceSoFar)
{
    ChartSettings s = TerminalSettings().chart;
    s.TraceProperties = {TraceProperySet(0), TraceProperySet(1)};
    s.TraceProperties[0].Exponent = 2;
    s.TraceProperties[1].Exponent = -1;
    // Exponents are powers of ten: 1 * 10^2 = 100 and 2 * 10^-1 = 0.2. The second line brings a
    // third trace without a setting, so it stays raw. The last line stays raw too, despite its two
    // fields, because three traces exist by then.
    EXPECT_EQ(shape(extract("1 2\n1 2 3\n1 2\n", s)),
              QStringLiteral("3|0:100,0.2,0 1:1,2,3 2:1,2,0"));
}

TEST(ChartExtraction, AFullBufferLosesItsFirstLine)
{
    const QByteArray text = "partial 9\n1\n2";
    // The text has 13 bytes. In a buffer of 13 its first line may be cut and is dropped; with room
    // for 14 it stays and gives point 0.
    EXPECT_EQ(shape(extract(text, {}, text.size())), QStringLiteral("1|0:1 1:2"));
    EXPECT_EQ(shape(extract(text, {}, text.size() + 1)), QStringLiteral("1|0:9 1:1 2:2"));
    // Without a line end nothing is left after that drop, so there is no chart at all.
    EXPECT_EQ(shape(extract("5", {}, 1)), QStringLiteral("<none>"));
}

TEST(ChartExtraction, TimeStampedLinesNeedTheSeparator)
{
    ChartSettings s = TerminalSettings().chart;
    s.ChartXAxisDataSource = 2;
    s.ChartTimeReference = 1;
    // X is seconds since midnight: 12 * 3600 + 1 = 43201. Only the first separator ends the stamp;
    // a later one just stands between fields.
    EXPECT_EQ(shape(extract("12:00:01 --> 1 2\nno stamp 3\n12:00:02 --> 4 --> 5\n", s)),
              QStringLiteral("2|43201:1,2 43202:4,5"));
    EXPECT_EQ(shape(extract("bad --> 1\n12:30 --> 2\n", s)), QStringLiteral("1|"));
    s.ChartTimeStampSeparator = QStringLiteral("\t");
    EXPECT_EQ(shape(extract("12:00:03\t7\n", s)), QStringLiteral("1|43203:7"));
}

TEST(ChartNumbers, TheNumberTestAndTheLeadingValueAgree)
{
    // isNumeric wants the whole text to be a number, while numericValue takes what leads it, or 0:
    // "12.5V" fails the test but reads 12.5, and "0x10" reads its 0. Underflow still counts as
    // numeric.
    const struct
    {
        const char *text;
        bool numeric;
        double value;
    } cases[] = {{"12.5", true, 12.5}, {"-3", true, -3},       {"+4", true, 4},
                 {".5", true, 0.5},    {"5.", true, 5},        {"1e3", true, 1000},
                 {"1e", false, 1},     {"12.5V", false, 12.5}, {"", false, 0},
                 {"-", false, 0},      {".", false, 0},        {"abc", false, 0},
                 {"0x10", false, 0},   {"1e-400", true, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(ChartNumbers::isNumeric(QByteArrayView(c.text)), c.numeric) << c.text;
        EXPECT_EQ(ChartNumbers::numericValue(QByteArrayView(c.text)), c.value) << c.text;
        EXPECT_EQ(ChartNumbers::numericValue(QString::fromLatin1(c.text)), c.value) << c.text;
    }
    EXPECT_TRUE(std::isinf(ChartNumbers::numericValue(QByteArrayView("1e999"))));
}

// One line of n numbers and then n lines of one number: n traces of n + 1 points, of which
// each trace but the first stores one value; the others are 0 as before, not stored.
TEST(ChartExtraction, TracesALineDoesNotReachAreZeroThereWithoutStoringIt)
{
    const int n = 2000;
    QByteArray text;
    for (int i = 0; i < n; ++i)
        text += QByteArray::number(i + 1) + (i + 1 < n ? " " : "\n");
    for (int i = 0; i < n; ++i)
        text += QByteArray::number(-i) + '\n';
    text += "5 6\n";
    // The text is longer than the helper's default of 10000 bytes; the large size keeps the first
    // line, which creates the n traces.
    const std::optional<ChartData> data = extract(text, {}, 1 << 30);
    ASSERT_TRUE(data.has_value());
    ASSERT_EQ(data->traceCount(), n);
    ASSERT_EQ(data->pointCount(), n + 2);
    qsizetype stored = 0;
    for (const SparseValues &column : data->columns) {
        ASSERT_EQ(column.size(), n + 2);
        stored += column.values().size();
    }
    // The first trace stores n + 2 values, the second 2 (first and last line) and the other n - 2
    // one each: 2002 + 2 + 1998 = 4002. The 0 that the text does contain is stored like any other
    // number.
    EXPECT_EQ(stored, 2 * n + 2); // the numbers of the text, no more
    EXPECT_EQ(data->value(0, 0), 1);
    EXPECT_EQ(data->value(0, 7), -6);
    EXPECT_EQ(data->value(1, n + 1), 6);
    EXPECT_EQ(data->value(n - 1, 0), n);
    // Stops at point n because the last line gives the second trace a 6 at n + 1.
    for (int t : {1, 2, n / 2, n - 1}) {
        for (qsizetype k = 1; k <= n; ++k)
            ASSERT_EQ(data->value(t, k), 0.0) << t << " " << k;
    }
}
