// Tick labels are numbers for people: short C-locale text without floating-point error; files
// keep the exact value.
#include "ChartWindow.h"

#include "charts/ChartNumbers.h"
#include "core/TerminalCore.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// At most 7 significant digits, no trailing zeros in a fraction, "." as the decimal point.
bool shortLabel(const QString &label)
{
    static const QRegularExpression form(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]*[1-9])?$"));
    if (!form.match(label).hasMatch())
        return false;
    QString digits = label;
    digits.remove(u'-').remove(u'.');
    while (digits.startsWith(u'0') && digits.size() > 1)
        digits.remove(0, 1);
    while (digits.endsWith(u'0') && digits.size() > 1)
        digits.chop(1);
    return digits.size() <= 7;
}

// Values from -5 to 9 in steps of 0.2 as a device writes them, as two columns: the X column
// and the value. The ticks over them carry the floating-point error (-5 + 4 * 1.4).
QByteArray stepsOfAFifth()
{
    QByteArray text;
    for (int tenths = -50; tenths <= 90; tenths += 2) {
        const QByteArray v =
            QByteArray::number(tenths / 10) + '.' + QByteArray::number(std::abs(tenths % 10));
        text += (tenths < 0 && tenths > -10 ? "-" : "") + v + ' ' +
                (tenths < 0 && tenths > -10 ? "-" : "") + v + '\n';
    }
    return text;
}

} // namespace

TEST(ChartTickLabels, EveryLabelOfAChartFromMinus5To9InStepsOfAFifthIsShort)
{
    for (int source : {0, 1}) {
        ChartWindow c;
        c.w->core().settings().chart.ChartXAxisDataSource = source;
        c.show(stepsOfAFifth());
        const Graph *g = c.graph();
        ASSERT_EQ(g->YTickLabel.size(), 11);
        EXPECT_EQ(g->YTickLabel.first(), QStringLiteral("-5"));
        EXPECT_EQ(g->YTickLabel.at(4), QStringLiteral("0.6"));
        EXPECT_EQ(g->YTickLabel.at(3), QStringLiteral("-0.8"));
        EXPECT_EQ(g->YTickLabel.at(6), QStringLiteral("3.4"));
        ASSERT_FALSE(g->XTickLabel.isEmpty());
        for (const QStringList *labels : {&g->XTickLabel, &g->YTickLabel}) {
            for (const QString &label : *labels)
                EXPECT_TRUE(shortLabel(label)) << source << " " << label.toStdString();
        }
    }
}

TEST(ChartTickLabels, LabelsRoundToSevenDigitsAndFilesKeepTheExactValue)
{
    const struct
    {
        double value;
        const char *label;
    } cases[] = {{0.1 + 0.2, "0.3"},
                 {-0.7999999999999998, "-0.8"},
                 {3.4000000000000004, "3.4"},
                 {1234567.8, "1234568"},
                 {0.000123456789, "0.0001234568"},
                 {-2.5, "-2.5"},
                 {1e20, "1e+20"},
                 {0, "0"}};
    for (const auto &c : cases)
        EXPECT_EQ(ChartNumbers::label(c.value), QLatin1String(c.label)) << c.value;
    EXPECT_EQ(ChartNumbers::format(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
}

TEST(ChartTickLabels, ATickMeantToBeZeroIsLabelledZero)
{
    ChartWindow c;
    Graph *g = c.graph();
    g->setYTick({-1.0, -0.5, 1.1102230246251565e-16, 0.5, 1.0});
    EXPECT_EQ(g->YTickLabel.at(2), QStringLiteral("0"));
    g->setYTick({1e-16, 2e-16});
    EXPECT_EQ(g->YTickLabel.at(0), QStringLiteral("1e-16"));
    // Decades far apart on a logarithmic axis keep their own labels.
    g->setYScaleType(1);
    g->setYTick({1e-20, 1e-10, 1.0});
    EXPECT_EQ(g->YTickLabel, QStringList({"1e-20", "1e-10", "1"}));
}
