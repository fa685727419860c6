/*
 * Lets the user edit the traces of one chart through a single set of fields that serves whichever
 * list row is active. Opening copies the terminal's trace settings into working copies; from then
 * on the fields hold the active row's edits and the copies hold the rest. Moving to another row
 * first writes the fields back to the old copy and then loads the new one, so the active row index
 * must match what the fields show. OK stores the last edits, replaces the terminal's settings and
 * refreshes it, while Cancel leaves the terminal as it was.
 */
#include "winTraceProperties.h"

#include "charts/ChartClient.h"
#include "charts/ChartNumbers.h"
#include "charts/ChartSettings.h"
#include "charts/UpDownArrows.h"
#include "common/Globals.h"
#include "controls/SmartColorWell.h"
#include "controls/ToolButtonCanvas.h"
#include "stores/AppState.h"
#include "windows/charts/ChartDialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <cmath>

namespace {

// Exponents stay where ten to their power is a finite, non-zero double.
constexpr qint64 kLargestExponent = 300;

// The position in this list is the stored LineStyle: Solid is 0, Dashed 3 and None 4. Reordering
// the names would change the meaning of stored settings.
const QStringList kLineStyles{QStringLiteral("Solid"), QStringLiteral("Dotted"),
                              QStringLiteral("Dash-Dot"), QStringLiteral("Dashed"),
                              QStringLiteral("None")};
// None stands first here but is stored as 8, while the other names are stored as their position
// less one: Point is at 1 and stored as 0, Triangle at 8 and stored as 7. PopulateGUI() and
// RetrieveGUI() apply this shift in opposite directions, so change them together with the list.
const QStringList kMarkers{
    QStringLiteral("None"),   QStringLiteral("Point"),   QStringLiteral("Circle"),
    QStringLiteral("X"),      QStringLiteral("Plus"),    QStringLiteral("Star"),
    QStringLiteral("Square"), QStringLiteral("Diamond"), QStringLiteral("Triangle")};

QString help(const char *title, const char *sentence)
{
    return QString::fromUtf8(title) + QStringLiteral("\r\r") + QString::fromUtf8(sentence);
}

// Rows 1.4 times the usual height with a thin separator line under each.
class SeparatorDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        return {size.width(), int(size.height() * 1.4)};
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // The row is painted first, since its selection background would otherwise cover the
        // separator.
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(ToolButtonCanvas::darkAppearance() ? QColor(0x44, 0x44, 0x44)
                                                           : QColor(0xD9, 0xD9, 0xD9));
        const QRect r = option.rect;
        // QRect::bottom() is top + height - 1, so the line falls on the row's own last pixel line:
        // for top 0 and height 28 it is drawn at 27.
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        painter->restore();
    }
};

QComboBox *popup(const char *name, const QStringList &items, int width, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setFixedWidth(width);
    return box;
}

} // namespace

// Order matters: buildForm() creates the fields and connects their signals, and Event_Open() then
// fills them. mClient is null when the window is not a ChartClient; client() also gives null once
// the window is destroyed, so later code goes through it.
winTraceProperties::winTraceProperties(QWidget *terminal)
    : QDialog(terminal, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , mWinTerm(terminal)
    , mClient(dynamic_cast<ChartClient *>(terminal))
{
    ChartDialogParts::makeSheet(this, mClient, QStringLiteral("Trace Properties"));
    buildForm();
    Event_Open();
}

QLabel *winTraceProperties::label(const char *name, const char *caption, const QString &tip)
{
    auto *l = new QLabel(QString::fromUtf8(caption), this);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    l->setToolTip(tip);
    return l;
}

void winTraceProperties::buildForm()
{
    setFixedSize(453, 300);
    const QString labelTip = help("Label", "The label for the trace to be diplayed in the legend "
                                           "in the chart (if enabled).");
    const QString colorTip =
        help("Color", "The color to be used to display the trace in the chart.");
    const QString styleTip =
        help("Line Style", "The style to be used to display the trace in the chart.");
    const QString widthTip = help("Line Width", "The thickness of the line to be used to display "
                                                "the trace in the chart.");
    const QString markerTip = help("Marker Style", "The style of the marked to be used to display "
                                                   "the trace in the chart.");
    const QString scaleTip =
        help("Scaling", "The scaling of the trace data values can be increased or decreased in "
                        "orders of magnitude (i.e. in powers of 10) by means of the up/down arrow "
                        "control. This allows for the values of different traces to be brought "
                        "into similar ranges for better readability.");
    const ChartDialogParts::Buttons buttons = ChartDialogParts::buttons(this);
    mCancel = buttons.cancel;
    mOK = buttons.ok;
    mHelp = buttons.help;
    mTraces = new QListWidget(this);
    mTraces->setObjectName(QStringLiteral("lTraces"));
    mTraces->setFixedWidth(170);
    mTraces->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mTraces->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mTraces->setSelectionMode(QAbstractItemView::SingleSelection);
    mTraces->setItemDelegate(new SeparatorDelegate(mTraces));
    mTraces->setAttribute(Qt::WA_MacShowFocusRect, false);
    mLabel = new QLineEdit(this);
    mLabel->setObjectName(QStringLiteral("txtLabel"));
    mLabel->setToolTip(labelTip);
    mColor = new SmartColorWell(this);
    mColor->setObjectName(QStringLiteral("cColor"));
    mColor->setFixedSize(64, 22);
    mColor->setFocusPolicy(Qt::NoFocus);
    mColor->setToolTip(colorTip);
    mLineStyle = popup("popLineStyle", kLineStyles, 112, this);
    mLineStyle->setToolTip(styleTip);
    mMarkerStyle = popup("popMarkerStyle", kMarkers, 112, this);
    mMarkerStyle->setToolTip(markerTip);
    mLineWidth = popup("popLineWidth",
                       {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                        QStringLiteral("4"), QStringLiteral("5")},
                       64, this);
    mLineWidth->setToolTip(widthTip);
    mScalar = new QLineEdit(this);
    mScalar->setObjectName(QStringLiteral("txtScalar"));
    // Read-only, so that the text remains a power of ten that shownExponent() can read back; the
    // user changes it with the arrows.
    mScalar->setReadOnly(true);
    mScalar->setFixedWidth(95);
    mScalar->setToolTip(scaleTip);
    mArrows = new UpDownArrows(this);
    mArrows->setObjectName(QStringLiteral("udSacalar"));
    mArrows->setToolTip(scaleTip);
    mVisible = new QCheckBox(QStringLiteral("Visible"), this);
    mVisible->setObjectName(QStringLiteral("chkVisible"));

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(12);
    fields->setVerticalSpacing(10);
    fields->addWidget(label("labLabel", "Label:", labelTip), 0, 0);
    fields->addWidget(mLabel, 0, 1, 1, 2);
    fields->addWidget(label("labColor", "Color:", colorTip), 1, 0);
    fields->addWidget(mColor, 1, 1, Qt::AlignLeft);
    fields->addWidget(label("labLineStyle", "Line Style:", styleTip), 2, 0);
    fields->addWidget(mLineStyle, 2, 1, 1, 2, Qt::AlignLeft);
    fields->addWidget(label("labLineWidth", "Line Width:", widthTip), 3, 0);
    fields->addWidget(mLineWidth, 3, 1, Qt::AlignLeft);
    fields->addWidget(label("labMarkerStyle", "Marker Style:", markerTip), 4, 0);
    fields->addWidget(mMarkerStyle, 4, 1, 1, 2, Qt::AlignLeft);
    fields->addWidget(label("labScalar", "Scaling:", scaleTip), 5, 0);
    auto *scale = new QHBoxLayout;
    scale->setSpacing(4);
    scale->addWidget(mScalar);
    scale->addWidget(mArrows);
    scale->addStretch();
    fields->addLayout(scale, 5, 1, 1, 2);
    fields->addWidget(mVisible, 6, 0, 1, 3);
    fields->setRowStretch(7, 1);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(mTraces);
    top->addLayout(fields, 1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(13);
    column->addLayout(top, 1);
    column->addLayout(buttons.row);
    setTabOrder(mCancel, mOK);
    setTabOrder(mOK, mTraces);
    setTabOrder(mTraces, mLabel);

    connect(mOK, &QPushButton::clicked, this, &winTraceProperties::btnOK_Action);
    connect(mCancel, &QPushButton::clicked, this, &winTraceProperties::btnCancel_Action);
    connect(mHelp, &QPushButton::clicked, this, &winTraceProperties::btnHelp_Action);
    connect(mTraces, &QListWidget::currentRowChanged, this, &winTraceProperties::lTraces_Change);
    connect(mLabel, &QLineEdit::textChanged, this, &winTraceProperties::txtLabel_TextChange);
    connect(mArrows, &UpDownArrows::Up, this, &winTraceProperties::udSacalar_Up);
    connect(mArrows, &UpDownArrows::Down, this, &winTraceProperties::udSacalar_Down);
}

void winTraceProperties::Event_Open()
{
    AppState::AdjustControlHeights(this);
    mTraceProperties.clear();
    if (client()) {
        for (const TraceProperySet &set :
             std::as_const(client()->chartProperties().TraceProperties)) {
            mTraceProperties.append(set);
            mTraces->addItem(set.DisplayName);
        }
    }
    mActiveRow = 0;
    if (!mTraceProperties.isEmpty()) {
        // The fields are loaded before the row is selected, because setCurrentRow() triggers
        // lTraces_Change(), which first writes the fields back to row 0. With the fields still
        // blank, that would wipe the first trace's settings.
        PopulateGUI();
        mTraces->setCurrentRow(0);
    }
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
}

void winTraceProperties::PopulateGUI()
{
    if (mActiveRow < 0 || mActiveRow >= mTraceProperties.size())
        return;
    const TraceProperySet &set = mTraceProperties.at(mActiveRow);
    // When the text differs, this runs txtLabel_TextChange(), which renames the list row at
    // mActiveRow; the index must therefore already point to the row being loaded.
    mLabel->setText(set.DisplayName);
    mColor->ColorSelected = set.LineColor;
    mColor->update();
    mLineStyle->setCurrentIndex(set.LineStyle >= 0 && set.LineStyle <= 4 ? int(set.LineStyle) : 0);
    // The index is the width less one, held within the five choices: width 3 selects index 2,
    // while 0 shows as 1 and 9 as 5. The shown value is what RetrieveGUI() stores later.
    mLineWidth->setCurrentIndex(int(std::clamp<qint64>(set.LineWidth - 1, 0, 4)));
    mMarkerStyle->setCurrentIndex(
        set.MarkerStyle >= 0 && set.MarkerStyle <= 7 ? int(set.MarkerStyle) + 1 : 0);
    showExponent(set.Exponent);
    mVisible->setChecked(set.Visible);
}

void winTraceProperties::RetrieveGUI()
{
    if (mActiveRow < 0 || mActiveRow >= mTraceProperties.size())
        return;
    TraceProperySet &set = mTraceProperties[mActiveRow];
    set.DisplayName = mLabel->text();
    set.LineColor = mColor->ColorSelected;
    const qsizetype style = kLineStyles.indexOf(mLineStyle->currentText());
    set.LineStyle = style > 0 ? style : 0;
    set.LineWidth = mLineWidth->currentText().toLongLong();
    const qsizetype marker = kMarkers.indexOf(mMarkerStyle->currentText());
    set.MarkerStyle = marker > 0 ? marker - 1 : 8;
    set.Exponent = shownExponent();
    set.Visible = mVisible->isChecked();
}

// Turns the shown number back into a power of ten. The quotient of logarithms can fall just short
// of a whole number, as with 1000, where it may come to 2.9999999999999996, so it is rounded to 3
// rather than truncated.
qint64 winTraceProperties::shownExponent() const
{
    const double v = ChartNumbers::numericValue(mScalar->text());
    const double exponent = std::log(v) / std::log(10.0);
    // The logarithm of 0 is minus infinity and that of a negative number is NaN; both give
    // exponent 0, a factor of 1.
    if (!std::isfinite(exponent))
        return 0;
    return std::clamp<qint64>(std::lround(exponent), -kLargestExponent, kLargestExponent);
}

void winTraceProperties::showExponent(qint64 exponent)
{
    // The limit holds here for the arrows and for stored values alike: Up at 300 asks for 301 and
    // the field stays at 300.
    exponent = std::clamp<qint64>(exponent, -kLargestExponent, kLargestExponent);
    mScalar->setText(ChartNumbers::format(std::pow(10.0, double(exponent))));
}

void winTraceProperties::lTraces_Change()
{
    // A row of -1 means that no row is current; the active copy and the fields then stay as they
    // are.
    if (mTraces->currentRow() < 0)
        return;
    // RetrieveGUI() works on mActiveRow, so it must run before the index moves; otherwise the old
    // row's fields would overwrite the new row's copy.
    RetrieveGUI();
    mActiveRow = mTraces->currentRow();
    PopulateGUI();
}

// Keeps the list in step while the user types; the working copy gets the new name only in
// RetrieveGUI(). With an empty list item() returns null and nothing happens.
void winTraceProperties::txtLabel_TextChange()
{
    if (QListWidgetItem *row = mTraces->item(int(mActiveRow)))
        row->setText(mLabel->text());
}

// The field itself holds the scaling between clicks: 100 reads as exponent 2, and the field is
// then set to show exponent 3.
void winTraceProperties::udSacalar_Up()
{
    showExponent(shownExponent() + 1);
}

void winTraceProperties::udSacalar_Down()
{
    showExponent(shownExponent() - 1);
}

// OK and Cancel both ask this first and stay open while the colour well is still picking, after
// telling the user why.
bool winTraceProperties::pickerOpen() const
{
    if (!mColor->pickingColor)
        return false;
    Globals::MsgBoxNew(QStringLiteral("Please close ColorPicker window first"));
    return true;
}

void winTraceProperties::btnOK_Action()
{
    if (pickerOpen())
        return;
    // The active row's edits are still only in the fields; without this step they would be lost.
    RetrieveGUI();
    if (ChartClient *terminal = client()) {
        terminal->chartProperties().TraceProperties.clear();
        for (const TraceProperySet &set : std::as_const(mTraceProperties))
            terminal->chartProperties().TraceProperties.append(set);
        terminal->setContentsChanged(true);
        terminal->DoRefresh();
    }
    close();
}

void winTraceProperties::btnCancel_Action()
{
    if (!pickerOpen())
        close();
}

void winTraceProperties::btnHelp_Action()
{
    if (AppState *app = AppState::instance())
        app->DoHelp(QStringLiteral("ChartOptions"));
}
