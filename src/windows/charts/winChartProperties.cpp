/*
 * Moves a chart's settings into the dialog's controls when it opens and back into the chart on OK.
 * In between, the edits live in the controls: the change handlers propose an X label or return the
 * X axis to Automatic, and leave the settings alone. The settings are reached through client(),
 * which gives null once the terminal is gone, so each use checks it first. GUISet keeps the
 * handlers quiet while SetGUI fills the form.
 */
#include "winChartProperties.h"

#include "charts/ChartClient.h"
#include "charts/ChartNumbers.h"
#include "charts/ChartSettings.h"
#include "common/Globals.h"
#include "controls/NumberField.h"
#include "stores/AppState.h"
#include "windows/charts/ChartDialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>

namespace {

// Seconds per row of the time scale list: row 2, Hours, is 3600. The order has to match the list's
// items and the units in sourceLabel.
const double kScaleRatios[] = {1, 60, 3600, 86400};

// The whole-number value of a text: its leading number cut toward zero, 0 for none.
qint64 integerOf(const QString &text)
{
    // The range test guards the cast, since converting NaN, infinity or a number too large for 64
    // bits is undefined. A value of -2.7 gives -2, and 1e20 gives 0.
    const double v = std::trunc(ChartNumbers::numericValue(text));
    return std::isfinite(v) && std::abs(v) < 1e15 ? qint64(v) : 0;
}

} // namespace

winChartProperties::winChartProperties(QWidget *terminal)
    : QDialog(terminal, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , mWinTerm(terminal)
    , mClient(dynamic_cast<ChartClient *>(terminal))
{
    ChartDialogParts::makeSheet(this, mClient, QStringLiteral("Chart Properties"));
    // The controls have to exist before Event_Open, because SetGUI writes to them through plain
    // pointers.
    buildForm();
    Event_Open();
}

void winChartProperties::Event_Open()
{
    AppState::AdjustControlHeights(this);
    SetGUI();
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
}

void winChartProperties::SetGUI()
{
    if (!client())
        return;
    const ChartSettings &c = client()->chartProperties();
    GUISet = true;
    mTitle->setText(c.ChartTitle);
    mShowLegend->setChecked(c.ChartShowLegend);
    mXLabel->setText(c.ChartXAxisLabel);
    mXAuto.at(c.ChartXAutoLimits ? 0 : 1)->setChecked(true);
    mMinX->setText(ChartNumbers::format(c.ChartXLimitMin));
    mMaxX->setText(ChartNumbers::format(c.ChartXLimitMax));
    // value() gives null for a stored index outside the list; the button that buildXGroup checked
    // then stays checked.
    if (QRadioButton *source = mDataSource.value(c.ChartXAxisDataSource))
        source->setChecked(true);
    mColumn->setText(QString::number(c.ChartXDataColumn));
    // A ratio that matches no row shows as Seconds, and OK then stores 1 for it.
    int row = 0;
    for (int i = 0; i < 4; ++i) {
        if (c.ChartXAxisScaleRatio == kScaleRatios[i])
            row = i;
    }
    mTimeScale->setCurrentIndex(row);
    if (QRadioButton *reference = mTimeReference.value(c.ChartTimeReference))
        reference->setChecked(true);
    mSeparator->setText(c.ChartTimeStampSeparator);
    mRestrict->setChecked(c.ChartRestrictNoOfDatapoints);
    mNoOfDatapoints->setText(QString::number(c.ChartNoOfDatapoints));
    mYLabel->setText(c.ChartYAxisLabel);
    mYAuto.at(c.ChartYAutoLimits ? 0 : 1)->setChecked(true);
    mMinY->setText(ChartNumbers::format(c.ChartYLimitMin));
    mMaxY->setText(ChartNumbers::format(c.ChartYLimitMax));
    GUISet = false;
}

// The position in the list is the number kept in the settings; with no button checked the result
// is 0.
int winChartProperties::selected(const QList<QRadioButton *> &members) const
{
    for (int i = 0; i < members.size(); ++i) {
        if (members.at(i)->isChecked())
            return i;
    }
    return 0;
}

int winChartProperties::columnNumber() const
{
    // Clamping in 64 bits before narrowing keeps long entries from wrapping: 5000000000 becomes
    // 2147483647.
    return int(std::clamp<qint64>(integerOf(mColumn->text()), INT_MIN, INT_MAX));
}

void winChartProperties::GetGUI()
{
    if (!client())
        return;
    ChartClient &w = *client();
    ChartSettings &c = w.chartProperties();
    c.ChartTitle = mTitle->text();
    c.ChartShowLegend = mShowLegend->isChecked();
    c.ChartXAxisLabel = mXLabel->text();
    c.ChartYAxisLabel = mYLabel->text();
    c.ChartXAxisDataSource = selected(mDataSource);
    c.ChartXDataColumn = columnNumber();
    c.ChartXAxisScaleRatio = kScaleRatios[std::clamp(mTimeScale->currentIndex(), 0, 3)];
    c.ChartTimeReference = selected(mTimeReference);
    c.ChartTimeStampSeparator = mSeparator->text();
    c.ChartRestrictNoOfDatapoints = mRestrict->isChecked();
    // The field takes only 1 to 1000; left empty it keeps the count it had.
    if (ChartNumbers::isNumeric(mNoOfDatapoints->text()))
        c.ChartNoOfDatapoints =
            int(std::clamp<qint64>(integerOf(mNoOfDatapoints->text()), 1, 1000));
    // The automatic flags and limits of both axes are written after this call, so whatever it does
    // to them, the dialog's values stand.
    w.ZoomGraph(-1, true);
    c.ChartXAutoLimits = mXAuto.at(0)->isChecked();
    c.ChartXLimitMin = ChartNumbers::numericValue(mMinX->text());
    c.ChartXLimitMax = ChartNumbers::numericValue(mMaxX->text());
    c.ChartYAutoLimits = mYAuto.at(0)->isChecked();
    c.ChartYLimitMin = ChartNumbers::numericValue(mMinY->text());
    c.ChartYLimitMax = ChartNumbers::numericValue(mMaxY->text());
    w.setContentsChanged(true);
}

QString winChartProperties::sourceLabel(int source) const
{
    if (source == 1) {
        const int n = columnNumber();
        // Columns count from 1 and traces from 0, so column 2 takes the name at index 1. A column
        // without a trace gives an empty label.
        if (client() && n >= 1 && n <= client()->chartProperties().TraceProperties.size())
            return client()->chartProperties().TraceProperties.at(n - 1).DisplayName;
        return QString();
    }
    if (source == 2) {
        static const char *units[] = {"Time (s)", "Time (m)", "Time (h)", "Time (d)"};
        return QString::fromLatin1(units[std::clamp(mTimeScale->currentIndex(), 0, 3)]);
    }
    return QString();
}

// Replaces the X label even if the user typed one; choosing sequential numbers empties it. Limits
// entered for the previous source stop applying because the axis goes back to Automatic.
void winChartProperties::rbDataSource_Action(QRadioButton *member)
{
    if (GUISet)
        return;
    if (member->isChecked())
        mXLabel->setText(sourceLabel(member->property("Index").toInt()));
    mXAuto.at(0)->setChecked(true);
}

void winChartProperties::txtXDataColumn_TextChange()
{
    if (!GUISet && mDataSource.at(1)->isChecked())
        mXLabel->setText(sourceLabel(1));
}

void winChartProperties::popXTimeScale_Change()
{
    if (GUISet || !mDataSource.at(2)->isChecked())
        return;
    mXLabel->setText(sourceLabel(2));
    mXAuto.at(0)->setChecked(true);
}

void winChartProperties::rbTimeReference_Action(QRadioButton *)
{
    if (!GUISet && mDataSource.at(2)->isChecked())
        mXAuto.at(0)->setChecked(true);
}

void winChartProperties::udXAxisDataColumn_Up()
{
    // Adding in 64 bits avoids int overflow at the largest column. The new text also sets off
    // txtXDataColumn_TextChange, which renews the label.
    mColumn->setText(QString::number(columnNumber() + qint64(1)));
}

void winChartProperties::udXAxisDataColumn_Down()
{
    // Stops at column 1, also when the field holds 0 or nothing.
    mColumn->setText(QString::number(std::max<qint64>(1, columnNumber() - qint64(1))));
}

bool winChartProperties::txtTimeStampSeparator_KeyDown(const QString &)
{
    return false;
}

bool winChartProperties::eventFilter(QObject *watched, QEvent *event)
{
    // The Tab key types a TAB into the separator instead of moving on.
    if (watched == mSeparator && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A true result would swallow the key before the Tab test is reached.
        if (txtTimeStampSeparator_KeyDown(key->text()))
            return true;
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            mSeparator->insert(QStringLiteral("\t"));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void winChartProperties::btnOK_Action()
{
    GetGUI();
    if (client())
        client()->DoRefresh();
    // Closing comes last because makeSheet set the dialog to delete itself when closed.
    close();
}

void winChartProperties::btnCancel_Action()
{
    close();
}

void winChartProperties::btnHelp_Action()
{
    if (AppState *app = AppState::instance())
        app->DoHelp(QStringLiteral("ChartOptions"));
}
