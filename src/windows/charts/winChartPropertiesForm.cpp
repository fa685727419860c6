// winChartProperties: the form, its controls in the order of the design, their captions, limits
// and help texts.
#include "winChartProperties.h"

#include "charts/UpDownArrows.h"
#include "controls/NumberField.h"
#include "windows/charts/ChartDialogParts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// A help text: its lines joined by carriage returns, an empty string giving an empty line.
QString help(std::initializer_list<const char *> lines)
{
    // help({"Title", "", "Text"}) becomes "Title", two carriage returns and "Text", which puts an
    // empty line under the heading.
    QStringList texts;
    for (const char *line : lines)
        texts.append(QString::fromUtf8(line));
    return texts.join(u'\r');
}

// Looks a text up by its position, without a range check, so callers pass a value of the Tip enum.
// The reference stays valid because the table is static.
const QString &tip(int which)
{
    // Built once, on the first call, and reused by later ones. The entries must stay in the order
    // of the Tip enum, or controls would show each other's texts.
    static const QString texts[] = {
        help({"Title", "", "The title of the chart. Displayed at the top of the chart."}),
        help({"Show Legend", "",
              "A simple legend, showing the trace number and the associated trace color, can be "
              "displayed in the top left corner of the chart by enabling this option."}),
        help({"Only plot lines with a specified number of data points", "",
              "If enabled, only lines with the exact number of data points specified here will "
              "be plotted. All others will be ignored."}),
        help({"X-Axis Label", "",
              "The label for the X-Axis. Displayed at the bottom of the chart."}),
        help({"X-Axis Limits", "",
              "If this option is set to Automatic, the X-Axis limits will be determined "
              "automatically as data is plotted.",
              "If this option is set to Fixed, the limits specified below will be applied.", "",
              "Note that zooming and scolling of the X-Axis is disabled then fixed axis limits "
              "are being used."}),
        help({"X-Axis Data Source", "",
              "Brenvale can either use sequential numbers for the x-axis values, or it can "
              "extract the values for the x-axis from one of the data columns of the received "
              "data, or from timestamps.",
              "The number of the column whose data values are to be used for the X-Axis can be "
              "set in the corresponding text field.",
              "The time scale when using timestamps as values for the X-Axis can be set to "
              "either seconds, minutes, or hours."}),
        help({"Time Reference", "",
              "When 'Elapsed Time' is selected, the time values on the X-Axis represent the "
              "amount of time that has passed since the current terminal was launched.",
              "When 'Time of Day' is selected, the X-Axis values represent the time of day of "
              "the timestamps in the received data. Note that the date in the timestamps will be "
              "ignored with this option enabled. Data with timestamps just before and after "
              "midnight will be diplayed on opposite ends of the chart."}),
        help({"Timestamp Separator", "",
              "Specifies the character(s) used to separate the timestamps form the data in the "
              "received dataset. Adjust this accoring to the format of your received data.",
              "", "NOTE: Press the TAB key to use TAB in your timestamp separator."}),
        help({"Y-Axis Label", "",
              "The label for the Y-Axis. Displayed on the left side of the chart."}),
        help({"Y-Axis Limits", "",
              "If this option is set to Automatic, the Y-Axis limits will be determined "
              "automatically as data is plotted.",
              "If this option is set to Fixed, the limits specified below will be applied.", "",
              "Note that zooming and scrolling of the Y-Axis is disabled then fixed axis limits "
              "are being used."}),
    };
    return texts[which];
}

// Positions in the table of tip(): SourceTip is 5 and picks the sixth text. A new text needs its
// name at the same place here.
enum Tip {
    TitleTip,
    LegendTip,
    FilterTip,
    XLabelTip,
    XLimitsTip,
    SourceTip,
    ReferenceTip,
    SeparatorTip,
    YLabelTip,
    YLimitsTip
};

// In this and the following helpers the parameter named help hides the function help, so a text
// has to be composed by the caller.
QLabel *label(QWidget *parent, const char *name, const char *caption, const QString &help)
{
    auto *l = new QLabel(QString::fromUtf8(caption), parent);
    l->setObjectName(QString::fromLatin1(name));
    // Keeps the caption from being selected or clicked like a link.
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    l->setToolTip(help);
    return l;
}

QLineEdit *field(QWidget *parent, const char *name, int width, const QString &help)
{
    auto *f = new QLineEdit(parent);
    f->setObjectName(QString::fromLatin1(name));
    // A width of 0 or less leaves the size to the layout.
    if (width > 0)
        f->setFixedWidth(width);
    f->setToolTip(help);
    return f;
}

// Decimals and negative numbers without a range: the form of the four limit fields.
NumberField *limitField(QWidget *parent, const char *name, const QString &help)
{
    auto *f = new NumberField(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFixedWidth(75);
    // With decimals allowed, GetGUI reads these fields through numericValue and keeps the
    // fraction, unlike the data point count, which is cut to a whole number.
    f->AllowDecimals = true;
    f->LimitRange = false;
    f->setToolTip(help);
    return f;
}

QRadioButton *member(QWidget *parent, const char *name, int index, const char *caption,
                     const QString &help)
{
    auto *b = new QRadioButton(QString::fromUtf8(caption), parent);
    // Gives names such as "rbDataSource(1)", so the members of one choice share a base name and
    // differ by index.
    b->setObjectName(QStringLiteral("%1(%2)").arg(QString::fromLatin1(name)).arg(index));
    // exclusive() takes this as the button's id in its group, and rbDataSource_Action uses it to
    // tell which source was clicked.
    b->setProperty("Index", index);
    b->setToolTip(help);
    return b;
}

// One choice of several: radio buttons inside other groups' children would otherwise take part
// in each other's exclusive choice.
void exclusive(QObject *owner, const QList<QRadioButton *> &members)
{
    // A button group is exclusive by default. The owner deletes the group, while the buttons still
    // belong to their parent widgets.
    auto *group = new QButtonGroup(owner);
    for (QRadioButton *b : members)
        group->addButton(b, b->property("Index").toInt());
}

} // namespace

// Runs once, from the constructor. Each group builder stores its controls in the members and
// returns a group box, which is stacked here above the button row.
void winChartProperties::buildForm()
{
    setFixedSize(451, 596);
    // Qt's default tab order follows the order of creation, so making the buttons first puts them
    // ahead of the fields in the focus chain.
    const ChartDialogParts::Buttons buttons = ChartDialogParts::buttons(this);
    mCancel = buttons.cancel;
    mOK = buttons.ok;
    mHelp = buttons.help;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(buildChartGroup());
    column->addWidget(buildXGroup());
    column->addWidget(buildYGroup());
    // The stretch takes the spare height, which holds the groups at the top and the buttons at the
    // bottom of the fixed-size window.
    column->addStretch();
    column->addLayout(buttons.row);
    // OK is also the default button, so pressing Enter in the dialog can take this path as well as
    // a click.
    connect(mOK, &QPushButton::clicked, this, &winChartProperties::btnOK_Action);
    connect(mCancel, &QPushButton::clicked, this, &winChartProperties::btnCancel_Action);
    connect(mHelp, &QPushButton::clicked, this, &winChartProperties::btnHelp_Action);
}

// Lays the group out in three grid rows: the title with its caption, the legend box, and the data
// point filter. The last two span both columns.
QGroupBox *winChartProperties::buildChartGroup()
{
    mGrpChart = new QGroupBox(QStringLiteral("Chart"), this);
    mGrpChart->setObjectName(QStringLiteral("grpChart"));
    mTitle = field(mGrpChart, "txtTitle", 277, tip(TitleTip));
    mShowLegend = new QCheckBox(QStringLiteral("Show Legend"), mGrpChart);
    mShowLegend->setObjectName(QStringLiteral("chkShowLegend"));
    // Shows until SetGUI puts the chart's own setting here; without a client it stays.
    mShowLegend->setChecked(true);
    mShowLegend->setToolTip(tip(LegendTip));
    mRestrict = new QCheckBox(QStringLiteral("Only plot lines with exactly"), mGrpChart);
    mRestrict->setObjectName(QStringLiteral("chkRestrictNoOfDatapoints"));
    mRestrict->setToolTip(tip(FilterTip));
    mNoOfDatapoints = new NumberField(mGrpChart);
    mNoOfDatapoints->setObjectName(QStringLiteral("txtNoOfDatapoints"));
    mNoOfDatapoints->setFixedWidth(64);
    // The whole-number range of 1 to 1000 is repeated as a clamp in GetGUI, so the two have to be
    // changed together.
    mNoOfDatapoints->AllowDecimals = false;
    mNoOfDatapoints->LimitRange = true;
    mNoOfDatapoints->MinVal = 1;
    mNoOfDatapoints->MaxVal = 1000;
    mNoOfDatapoints->setToolTip(tip(FilterTip));
    auto *grid = new QGridLayout(mGrpChart);
    grid->setContentsMargins(20, 16, 18, 12);
    grid->addWidget(label(mGrpChart, "labTitle", "Title:", tip(TitleTip)), 0, 0);
    // The field has a fixed width, so the alignment moves it to the right edge of its cell instead
    // of stretching it.
    grid->addWidget(mTitle, 0, 1, Qt::AlignRight);
    grid->addWidget(mShowLegend, 1, 0, 1, 2);
    // Reads as one sentence across the controls: "Only plot lines with exactly", the number, "data
    // points". The stretch at the end keeps the parts together at the left.
    auto *filter = new QHBoxLayout;
    filter->addWidget(mRestrict);
    filter->addWidget(mNoOfDatapoints);
    filter->addWidget(label(mGrpChart, "labDatapoints", "data points", tip(FilterTip)));
    filter->addStretch();
    grid->addLayout(filter, 2, 0, 1, 2);
    return mGrpChart;
}

// Fills the caller's list through the reference, so mXAuto is ready for use once this returns. The
// caller names the returned widget.
QWidget *winChartProperties::buildLimitChoice(QWidget *parent, QList<QRadioButton *> &members,
                                              const char *name, const QString &help)
{
    // Its own parent keeps the choice independent of the other radio buttons of the group.
    auto *canvas = new QWidget(parent);
    // The container takes no keyboard focus itself; its radio buttons still can.
    canvas->setFocusPolicy(Qt::NoFocus);
    // Automatic has to come first: SetGUI, GetGUI and the change handlers treat position 0 as
    // automatic limits.
    members = {member(canvas, name, 0, "Automatic", help), member(canvas, name, 1, "Fixed", help)};
    exclusive(canvas, members);
    members.at(0)->setChecked(true);
    auto *row = new QHBoxLayout(canvas);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(32);
    row->addWidget(members.at(0));
    row->addWidget(members.at(1));
    row->addStretch();
    return canvas;
}

// Creates the controls first, then places them in the grid, and connects the handlers last, when
// the lists and fields they read exist.
QGroupBox *winChartProperties::buildXGroup()
{
    mGrpX = new QGroupBox(QStringLiteral("X-Axis"), this);
    mGrpX->setObjectName(QStringLiteral("grpXAxis"));
    mXLabel = field(mGrpX, "txtXAxisLabel", 277, tip(XLabelTip));
    mCanvas1 = buildLimitChoice(mGrpX, mXAuto, "rbXAutoScale", tip(XLimitsTip));
    mCanvas1->setObjectName(QStringLiteral("Canvas1"));
    mMinX = limitField(mGrpX, "txtMinX", tip(XLimitsTip));
    mMaxX = limitField(mGrpX, "txtMaxX", tip(XLimitsTip));
    const char *sources[] = {"None (number data points sequentially)",
                             "Data Column:", "Timestamps"};
    // The loop index becomes the stored data source number, so the captions must keep this order:
    // 1 is the column and 2 the timestamps, as sourceLabel and the handlers expect.
    for (int i = 0; i < 3; ++i)
        mDataSource.append(member(mGrpX, "rbDataSource", i, sources[i], tip(SourceTip)));
    exclusive(mGrpX, mDataSource);
    mDataSource.at(0)->setChecked(true);
    mColumn = field(mGrpX, "txtXDataColumn", 36, tip(SourceTip));
    // The user changes the column with the arrows only, but setText still works on a read-only
    // field, which SetGUI and the arrow handlers depend on.
    mColumn->setReadOnly(true);
    mColumn->setAlignment(Qt::AlignCenter);
    mColumnArrows = new UpDownArrows(mGrpX);
    mColumnArrows->setObjectName(QStringLiteral("udXAxisDataColumn"));
    mColumnArrows->setToolTip(tip(SourceTip));
    mTimeScale = new QComboBox(mGrpX);
    mTimeScale->setObjectName(QStringLiteral("popXTimeScale"));
    // Row numbers index kScaleRatios and the unit names in sourceLabel: Minutes is row 1, with the
    // ratio 60 and the label "Time (m)". A new row needs an entry in both, and their upper bound
    // of 3 raised.
    mTimeScale->addItems({QStringLiteral("Seconds"), QStringLiteral("Minutes"),
                          QStringLiteral("Hours"), QStringLiteral("Days")});
    mTimeScale->setFixedWidth(102);
    mTimeScale->setToolTip(tip(SourceTip));
    // A separate parent for the time reference buttons, which lets them be placed in the grid as
    // one widget.
    mCanvas2 = new QWidget(mGrpX);
    mCanvas2->setObjectName(QStringLiteral("Canvas2"));
    // Shows the help over the gaps between the buttons too, where the buttons' own tips don't
    // reach.
    mCanvas2->setToolTip(tip(ReferenceTip));
    mTimeReference = {member(mCanvas2, "rbTimeReference", 0, "Elapsed Time", tip(ReferenceTip)),
                      member(mCanvas2, "rbTimeReference", 1, "Time of Day", tip(ReferenceTip))};
    exclusive(mCanvas2, mTimeReference);
    mTimeReference.at(0)->setChecked(true);
    auto *references = new QHBoxLayout(mCanvas2);
    references->setContentsMargins(8, 0, 0, 0);
    references->setSpacing(10);
    references->addWidget(mTimeReference.at(0));
    references->addWidget(mTimeReference.at(1));
    references->addStretch();
    mSeparator = field(mGrpX, "txtTimeStampSeparator", 100, tip(SeparatorTip));
    // A starting text that SetGUI replaces with the chart's separator when there is a client.
    mSeparator->setText(QStringLiteral("-->"));
    // Sends the field's key presses through eventFilter before the field sees them; otherwise Tab
    // would move the focus on.
    mSeparator->installEventFilter(this);

    auto *grid = new QGridLayout(mGrpX);
    grid->setContentsMargins(20, 16, 18, 12);
    grid->setVerticalSpacing(6);
    grid->addWidget(label(mGrpX, "labXAxisLabel", "Label:", tip(XLabelTip)), 0, 0);
    // Column 0 holds the captions, and the controls span the four columns beside it, so every row
    // starts at the same place.
    grid->addWidget(mXLabel, 0, 1, 1, 4, Qt::AlignRight);
    grid->addWidget(label(mGrpX, "labXAxisLimits", "Axis Limits:", tip(XLimitsTip)), 1, 0);
    grid->addWidget(mCanvas1, 1, 1, 1, 4);
    // Rows of several controls get a layout of their own, so their widths don't force the grid's
    // columns. The grid takes ownership when the layout is added.
    auto *limits = new QHBoxLayout;
    limits->addWidget(label(mGrpX, "labMinX", "Min:", tip(XLimitsTip)));
    limits->addWidget(mMinX);
    limits->addStretch();
    limits->addWidget(label(mGrpX, "labMaxX", "Max:", tip(XLimitsTip)));
    limits->addWidget(mMaxX);
    grid->addLayout(limits, 2, 1, 1, 4);
    grid->addWidget(label(mGrpX, "labDataSource", "Data Source:", tip(SourceTip)), 3, 0);
    grid->addWidget(mDataSource.at(0), 3, 1, 1, 4);
    auto *columnRow = new QHBoxLayout;
    columnRow->addWidget(mDataSource.at(1));
    columnRow->addWidget(mColumn);
    columnRow->addWidget(mColumnArrows);
    columnRow->addStretch();
    grid->addLayout(columnRow, 4, 1, 1, 4);
    auto *stampRow = new QHBoxLayout;
    stampRow->addWidget(mDataSource.at(2));
    stampRow->addStretch();
    stampRow->addWidget(label(mGrpX, "labScale", "Scale:", QString()));
    stampRow->addWidget(mTimeScale);
    grid->addLayout(stampRow, 5, 1, 1, 4);
    grid->addWidget(mCanvas2, 6, 1, 1, 4);
    auto *separatorRow = new QHBoxLayout;
    // Indents the row, setting the separator off from the data source buttons above.
    separatorRow->addSpacing(23);
    separatorRow->addWidget(
        label(mGrpX, "labTimeStampSeparator", "Timestamp Separator:", tip(SeparatorTip)));
    separatorRow->addStretch();
    separatorRow->addWidget(mSeparator);
    grid->addLayout(separatorRow, 7, 1, 1, 4);

    // clicked comes from the user and not from setChecked, so filling the form doesn't set these
    // off. The lambda passes the button along because the signal carries only the checked state.
    for (QRadioButton *b : std::as_const(mDataSource))
        connect(b, &QRadioButton::clicked, this, [this, b] { rbDataSource_Action(b); });
    for (QRadioButton *b : std::as_const(mTimeReference))
        connect(b, &QRadioButton::clicked, this, [this, b] { rbTimeReference_Action(b); });
    // textChanged is emitted for setText as well, so a step of the arrows reaches the label
    // through here: going from column 2 to 3 proposes the third trace's name if Data Column is
    // chosen. SetGUI's own setText also arrives, and GUISet stops it.
    connect(mColumn, &QLineEdit::textChanged, this, &winChartProperties::txtXDataColumn_TextChange);
    connect(mColumnArrows, &UpDownArrows::Up, this, &winChartProperties::udXAxisDataColumn_Up);
    connect(mColumnArrows, &UpDownArrows::Down, this, &winChartProperties::udXAxisDataColumn_Down);
    // Connected after the items were added, since filling an empty list moves its index from -1 to
    // 0 and emits this signal. SetGUI can change the index too, which is why the handler tests
    // GUISet.
    connect(mTimeScale, &QComboBox::currentIndexChanged, this,
            &winChartProperties::popXTimeScale_Change);
    return mGrpX;
}

// Nothing is connected in this group: its values are read when GetGUI runs, and no handler
// proposes a Y label or resets the Y limits.
QGroupBox *winChartProperties::buildYGroup()
{
    mGrpY = new QGroupBox(QStringLiteral("Y-Axis"), this);
    mGrpY->setObjectName(QStringLiteral("grpYAxis"));
    mYLabel = field(mGrpY, "txtYAxisLabel", 277, tip(YLabelTip));
    // These buttons sit directly in the group box, without a container like the X axis has,
    // because they are the one choice in it.
    mYAuto = {member(mGrpY, "rbYAutoScale", 0, "Automatic", tip(YLimitsTip)),
              member(mGrpY, "rbYAutoScale", 1, "Fixed", tip(YLimitsTip))};
    exclusive(mGrpY, mYAuto);
    // Automatic holds until SetGUI applies the chart's flag, and remains if there is no client.
    mYAuto.at(0)->setChecked(true);
    // Both fields are filled and stored whichever choice is checked, so fixed limits are kept
    // while the axis is on Automatic.
    mMinY = limitField(mGrpY, "txtMinY", tip(YLimitsTip));
    mMaxY = limitField(mGrpY, "txtMaxY", tip(YLimitsTip));
    auto *grid = new QGridLayout(mGrpY);
    grid->setContentsMargins(20, 16, 18, 12);
    grid->addWidget(label(mGrpY, "labYAxisLabel", "Label:", tip(YLabelTip)), 0, 0);
    grid->addWidget(mYLabel, 0, 1, 1, 4, Qt::AlignRight);
    grid->addWidget(label(mGrpY, "labYAxisLimits", "Axis Limits:", tip(YLimitsTip)), 1, 0);
    auto *choice = new QHBoxLayout;
    choice->setSpacing(32);
    choice->addWidget(mYAuto.at(0));
    choice->addWidget(mYAuto.at(1));
    choice->addStretch();
    grid->addLayout(choice, 1, 1, 1, 4);
    // The stretch between the pairs pushes Min to the left and Max to the right edge, the same
    // arrangement as in the X group.
    auto *limits = new QHBoxLayout;
    limits->addWidget(label(mGrpY, "labMinY", "Min:", tip(YLimitsTip)));
    limits->addWidget(mMinY);
    limits->addStretch();
    limits->addWidget(label(mGrpY, "labMaxY", "Max:", tip(YLimitsTip)));
    limits->addWidget(mMaxY);
    grid->addLayout(limits, 2, 1, 1, 4);
    return mGrpY;
}
