// The trace properties and chart properties sheets, driven as a user would.
#include "ChartWindow.h"

#include "charts/TraceProperySet.h"
#include "charts/UpDownArrows.h"
#include "controls/NumberField.h"
#include "controls/SmartColorWell.h"
#include "core/TerminalCore.h"
#include "terminal/window/WindowChart.h"
#include "windows/charts/winChartProperties.h"
#include "windows/charts/winTraceProperties.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A window with two traces whose settings hold values the pop-ups cannot show.
struct TraceDialog : ChartWindow
{
    winTraceProperties *dialog = nullptr;

    TraceDialog()
    {
        // The dialog reads the settings when it is built, so they have to be in place before the
        // last line here. Width 0 lies below and width 9 above what the pop-up offers, and line
        // style 7 and marker 12 have no entry.
        w->core().settings().chart.TraceProperties = {TraceProperySet(0), TraceProperySet(1)};
        w->core().settings().chart.TraceProperties[0].LineWidth = 0;
        w->core().settings().chart.TraceProperties[0].LineStyle = 7;
        w->core().settings().chart.TraceProperties[0].MarkerStyle = 12;
        w->core().settings().chart.TraceProperties[1].LineWidth = 9;
        dialog = new winTraceProperties(w);
    }
};

} // namespace

TEST(TraceDialog, OpensOnTheFirstTraceWithStoredValuesShownInRange)
{
    TraceDialog d;
    // The window title may carry an asterisk, which the dialog leaves out of its own.
    EXPECT_EQ(d.dialog->windowTitle(), QStringLiteral("Trace Properties (") +
                                           d.w->WindowTitle().remove(u'*').trimmed() + u')');
    EXPECT_EQ(d.dialog->lTraces()->count(), 2);
    EXPECT_EQ(d.dialog->lTraces()->currentRow(), 0);
    EXPECT_EQ(d.dialog->txtLabel()->text(), QStringLiteral("Trace 1"));
    // The nearest width is shown: 0 appears as 1, and the second trace's 9 as 5. Styles without an
    // entry fall back to Solid and None.
    EXPECT_EQ(d.dialog->popLineWidth()->currentText(), QStringLiteral("1"));
    EXPECT_EQ(d.dialog->popLineStyle()->currentText(), QStringLiteral("Solid"));
    EXPECT_EQ(d.dialog->popMarkerStyle()->currentText(), QStringLiteral("None"));
    EXPECT_EQ(d.dialog->txtScalar()->text(), QStringLiteral("1"));
    EXPECT_EQ(d.dialog->cColor()->ColorSelected, QColor(0, 0, 0xFF));
    d.dialog->lTraces()->setCurrentRow(1);
    EXPECT_EQ(d.dialog->popLineWidth()->currentText(), QStringLiteral("5"));
}

TEST(TraceDialog, OkStoresEditsOfEveryTraceVisitedAndNormalisesThem)
{
    TraceDialog d;
    d.dialog->txtLabel()->setText(QStringLiteral("Flow"));
    EXPECT_EQ(d.dialog->lTraces()->item(0)->text(), QStringLiteral("Flow"));
    // The field shows a power of ten while the settings keep the exponent: one click up turns 1
    // into 10, stored as 1, and one click down gives 0.1, stored as -1.
    QTest::mouseClick(d.dialog->udSacalar()->upButton(), Qt::LeftButton);
    EXPECT_EQ(d.dialog->txtScalar()->text(), QStringLiteral("10"));
    d.dialog->lTraces()->setCurrentRow(1);
    QTest::mouseClick(d.dialog->udSacalar()->downButton(), Qt::LeftButton);
    EXPECT_EQ(d.dialog->txtScalar()->text(), QStringLiteral("0.1"));
    d.dialog->chkVisible()->setChecked(false);
    d.dialog->popMarkerStyle()->setCurrentText(QStringLiteral("Diamond"));
    // Going back to the first row must bring its edited label back, so edits are held for each
    // trace while the dialog is open and are not lost on a change of row.
    d.dialog->lTraces()->setCurrentRow(0);
    EXPECT_EQ(d.dialog->txtLabel()->text(), QStringLiteral("Flow"));
    // The flag is cleared just before OK, so only OK can account for it being set at the end.
    d.w->setContentsChanged(false);
    d.dialog->btnOK()->click();
    const auto &sets = d.w->core().settings().chart.TraceProperties;
    EXPECT_EQ(sets.at(0).DisplayName, QStringLiteral("Flow"));
    EXPECT_EQ(sets.at(0).Exponent, 1);
    // Both rows were visited, so what the pop-ups showed replaces the stored values: width 0
    // becomes 1, style 7 becomes 0, marker 12 becomes 8 and the other trace's width 9 becomes 5.
    EXPECT_EQ(sets.at(0).LineWidth, 1);
    EXPECT_EQ(sets.at(0).LineStyle, 0);
    EXPECT_EQ(sets.at(0).MarkerStyle, 8);
    EXPECT_EQ(sets.at(1).Exponent, -1);
    EXPECT_EQ(sets.at(1).LineWidth, 5);
    EXPECT_EQ(sets.at(1).MarkerStyle, 6);
    EXPECT_FALSE(sets.at(1).Visible);
    EXPECT_TRUE(d.w->ContentsChanged());
}

TEST(TraceDialog, CancelAndAnOpenPickerLeaveTheTerminalAlone)
{
    TraceDialog d;
    const QList<TraceProperySet> before = d.w->core().settings().chart.TraceProperties;
    d.dialog->txtLabel()->setText(QStringLiteral("changed"));
    d.dialog->cColor()->pickingColor = true;
    // With the picker open OK stores nothing and shows one message instead. The dialog stays
    // usable, so the flag can be reset and Cancel clicked afterwards.
    d.dialog->btnOK()->click();
    EXPECT_EQ(d.w->core().settings().chart.TraceProperties, before);
    const QList<QJsonObject> shown = d.factory.dialogs().entries();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).value(QStringLiteral("message")).toString(),
              QStringLiteral("Please close ColorPicker window first"));
    d.dialog->cColor()->pickingColor = false;
    d.dialog->btnCancel()->click();
    EXPECT_EQ(d.w->core().settings().chart.TraceProperties, before);
}

TEST(TraceDialog, ATraceNeverSelectedKeepsValuesThePopupsCannotShow)
{
    TraceDialog d;
    d.w->core().settings().chart.TraceProperties[1].LineStyle = 7;
    // The fixture's own dialog was built before line style 7 was set, so a new one is needed to
    // read it. It opens on the first trace, and the second is never selected.
    auto *fresh = new winTraceProperties(d.w);
    fresh->btnOK()->click();
    // Values are brought into range only for rows that were shown; OK writes the second trace back
    // as it was, with style 7 and width 9.
    EXPECT_EQ(d.w->core().settings().chart.TraceProperties.at(1).LineStyle, 7);
    EXPECT_EQ(d.w->core().settings().chart.TraceProperties.at(1).LineWidth, 9);
}

TEST(ChartDialog, ShowsTheStoredSettingsUnchanged)
{
    ChartWindow c;
    c.w->core().settings().chart.ChartXAxisLabel = QStringLiteral("mine");
    // Choosing a source by hand proposes a label and automatic limits. Filling the dialog must not
    // do so, or the stored label and the fixed limits would be lost on opening.
    c.w->core().settings().chart.ChartXAxisDataSource = 2;
    c.w->core().settings().chart.ChartXAutoLimits = false;
    // A ratio of 2 matches no time scale, so the pop-up shows Seconds, yet the setting must still
    // be 2 after Cancel.
    c.w->core().settings().chart.ChartXAxisScaleRatio = 2;
    c.w->core().settings().chart.ChartXLimitMin = -1.5;
    c.w->core().settings().chart.ChartTimeStampSeparator = QStringLiteral("\t ");
    auto *dialog = new winChartProperties(c.w);
    EXPECT_EQ(dialog->txtXAxisLabel()->text(), QStringLiteral("mine"));
    EXPECT_TRUE(dialog->rbDataSource(2)->isChecked());
    EXPECT_TRUE(dialog->rbXAutoScale(1)->isChecked());
    EXPECT_EQ(dialog->popXTimeScale()->currentText(), QStringLiteral("Seconds"));
    EXPECT_EQ(dialog->txtMinX()->text(), QStringLiteral("-1.5"));
    EXPECT_EQ(dialog->txtTimeStampSeparator()->text(), QStringLiteral("\t "));
    dialog->btnCancel()->click();
    EXPECT_EQ(c.w->core().settings().chart.ChartXAxisScaleRatio, 2);
    EXPECT_FALSE(c.w->core().settings().chart.ChartXAutoLimits);
}

TEST(ChartDialog, SourceChoicesProposeLabelsAndAutomaticLimits)
{
    ChartWindow c;
    c.w->core().settings().chart.TraceProperties = {TraceProperySet(0), TraceProperySet(1),
                                                    TraceProperySet(2)};
    c.w->core().settings().chart.ChartXAutoLimits = false;
    auto *d = new winChartProperties(c.w);
    d->txtXAxisLabel()->setText(QStringLiteral("typed"));
    d->rbDataSource(0)->click();
    EXPECT_TRUE(d->txtXAxisLabel()->text().isEmpty());
    EXPECT_TRUE(d->rbXAutoScale(0)->isChecked());
    // Each choice of a source goes back to automatic limits, so they are set to fixed again before
    // the next step; otherwise its effect could not be seen.
    d->rbXAutoScale(1)->click();
    d->rbDataSource(1)->click();
    EXPECT_EQ(d->txtXAxisLabel()->text(), QStringLiteral("Trace 1"));
    d->rbXAutoScale(1)->click();
    QStringList labels;
    // From column 1 the clicks lead to 2, 3 and 4. There are only three traces, so column 4 has no
    // name to propose and the label becomes empty.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(d->udXAxisDataColumn()->upButton(), Qt::LeftButton);
        labels.append(d->txtXAxisLabel()->text());
    }
    EXPECT_EQ(labels, (QStringList{"Trace 2", "Trace 3", ""}));
    EXPECT_TRUE(d->rbXAutoScale(1)->isChecked()); // the column leaves the limits alone
    // Three clicks lead from column 4 back to 1; the other three must have no effect, as 1 is the
    // lowest column.
    for (int i = 0; i < 6; ++i)
        QTest::mouseClick(d->udXAxisDataColumn()->downButton(), Qt::LeftButton);
    EXPECT_EQ(d->txtXDataColumn()->text(), QStringLiteral("1"));
    // A time scale changed under another source changes nothing else.
    d->popXTimeScale()->setCurrentIndex(3);
    EXPECT_EQ(d->txtXAxisLabel()->text(), QStringLiteral("Trace 1"));
    // Choosing the time source takes up the scale picked earlier, days, so the label becomes "Time
    // (d)" without another change of the pop-up.
    d->rbDataSource(2)->click();
    EXPECT_EQ(d->txtXAxisLabel()->text(), QStringLiteral("Time (d)"));
    d->rbXAutoScale(1)->click();
    d->popXTimeScale()->setCurrentIndex(1);
    EXPECT_EQ(d->txtXAxisLabel()->text(), QStringLiteral("Time (m)"));
    EXPECT_TRUE(d->rbXAutoScale(0)->isChecked());
    d->rbXAutoScale(1)->click();
    // A new time reference also returns the limits to automatic, like a new source or time scale.
    d->rbTimeReference(1)->click();
    EXPECT_TRUE(d->rbXAutoScale(0)->isChecked());
    // The three choices of the X group stay independent.
    EXPECT_TRUE(d->rbDataSource(2)->isChecked());
    EXPECT_TRUE(d->rbTimeReference(1)->isChecked());
    d->btnCancel()->click();
}

TEST(ChartDialog, OkStoresEverySettingAfterResettingTheZoom)
{
    ChartWindow c;
    // Both zoom levels start away from 1, so the values of 1 checked at the end must come from OK.
    c.w->chart().chartZoom().setGraphZoomLevelX(4);
    c.w->chart().chartZoom().setGraphZoomLevelY(2);
    c.w->setContentsChanged(false);
    auto *d = new winChartProperties(c.w);
    d->txtTitle()->setText(QStringLiteral("Tank"));
    d->chkShowLegend()->setChecked(false);
    d->chkRestrictNoOfDatapoints()->setChecked(true);
    d->txtNoOfDatapoints()->setText(QStringLiteral("3"));
    d->rbXAutoScale(1)->click();
    d->txtMinX()->setText(QStringLiteral("-2"));
    d->txtMaxX()->setText(QStringLiteral("8.5"));
    d->txtYAxisLabel()->setText(QStringLiteral("level"));
    d->rbDataSource(2)->click(); // also selects Automatic again
    d->rbXAutoScale(1)->click();
    d->popXTimeScale()->setCurrentIndex(2);
    // Both the source and the time scale selected automatic limits again, so fixed limits are
    // chosen last. The -2 and 8.5 typed before those switches are still in their fields and are
    // stored.
    d->rbXAutoScale(1)->click();
    d->txtTimeStampSeparator()->setFocus();
    d->txtTimeStampSeparator()->clear();
    // The Tab key has to enter a tab character here instead of moving the focus, or the "> " typed
    // next would go to another field. The trailing space is part of the separator and is kept.
    QTest::keyClick(d->txtTimeStampSeparator(), Qt::Key_Tab);
    QTest::keyClicks(d->txtTimeStampSeparator(), QStringLiteral("> "));
    d->btnOK()->click();
    EXPECT_EQ(c.w->core().settings().chart.ChartTitle, QStringLiteral("Tank"));
    EXPECT_FALSE(c.w->core().settings().chart.ChartShowLegend);
    EXPECT_TRUE(c.w->core().settings().chart.ChartRestrictNoOfDatapoints);
    EXPECT_EQ(c.w->core().settings().chart.ChartNoOfDatapoints, 3);
    EXPECT_FALSE(c.w->core().settings().chart.ChartXAutoLimits);
    EXPECT_TRUE(c.w->core().settings().chart.ChartYAutoLimits);
    EXPECT_EQ(c.w->core().settings().chart.ChartXLimitMin, -2);
    EXPECT_EQ(c.w->core().settings().chart.ChartXLimitMax, 8.5);
    EXPECT_EQ(c.w->core().settings().chart.ChartXAxisDataSource, 2);
    // Index 2 is hours, stored as its number of seconds.
    EXPECT_EQ(c.w->core().settings().chart.ChartXAxisScaleRatio, 3600);
    EXPECT_EQ(c.w->core().settings().chart.ChartXAxisLabel, QStringLiteral("Time (h)"));
    EXPECT_EQ(c.w->core().settings().chart.ChartYAxisLabel, QStringLiteral("level"));
    EXPECT_EQ(c.w->core().settings().chart.ChartTimeStampSeparator, QStringLiteral("\t> "));
    EXPECT_EQ(c.w->chart().chartZoom().GraphZoomLevelX(), 1);
    EXPECT_EQ(c.w->chart().chartZoom().GraphZoomLevelY(), 1);
    EXPECT_TRUE(c.w->ContentsChanged());
    EXPECT_EQ(c.graph()->Title, QStringLiteral("Tank")); // redrawn
}

TEST(ChartDialog, TheCountFieldTakesOnlyWholeNumbersUpToAThousand)
{
    ChartWindow c;
    auto *d = new winChartProperties(c.w);
    NumberField *count = d->txtNoOfDatapoints();
    count->setFocus();
    count->selectAll();
    // The refused key must also leave the selection in place: the 1000 typed next replaces the old
    // "1" instead of following it.
    QTest::keyClicks(count, QStringLiteral("0")); // below 1: refused
    EXPECT_EQ(count->text(), QStringLiteral("1"));
    QTest::keyClicks(count, QStringLiteral("1000"));
    // Another 0 would make 10000, above the limit, and a whole number of at least 1 takes neither
    // a sign nor a decimal point.
    QTest::keyClicks(count, QStringLiteral("0-."));
    EXPECT_EQ(count->text(), QStringLiteral("1000"));
    NumberField *limit = d->txtMinY();
    limit->setFocus();
    limit->selectAll();
    // A limit may be negative and have a fraction, so a lone "-" has to be accepted on the way;
    // the second point and the letter are refused.
    QTest::keyClicks(limit, QStringLiteral("-1.5.x"));
    EXPECT_EQ(limit->text(), QStringLiteral("-1.5"));
    d->btnCancel()->click();
}
