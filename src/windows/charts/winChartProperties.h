/*
 * Declares a dialog that edits a chart's settings by way of its own controls. The constructor
 * builds the form and then fills it with SetGUI; from there the handlers change controls only,
 * until OK runs GetGUI to copy the values into the chart. The controls are children of the dialog
 * or of its group boxes, so Qt deletes them and the plain pointers kept here own nothing.
 */
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class NumberField;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class UpDownArrows;
class ChartClient;

// The chart properties sheet: title, legend, the data-point filter, the X axis (label, limits,
// data source, column, time scale, time reference, separator) and the Y axis (label, limits) of
// one terminal's chart. OK writes every setting back, resets the zoom and redraws; Cancel
// writes nothing.
class winChartProperties : public QDialog
{
    Q_OBJECT

public:
    // The terminal becomes the dialog's parent and is tested with dynamic_cast. If it is no
    // ChartClient, the controls keep the state the form gave them and OK stores nothing.
    explicit winChartProperties(QWidget *terminal); // a ChartClient

    QPushButton *btnCancel() const { return mCancel; }
    QPushButton *btnOK() const { return mOK; }
    QGroupBox *grpChart() const { return mGrpChart; }
    QLineEdit *txtTitle() const { return mTitle; }
    QCheckBox *chkShowLegend() const { return mShowLegend; }
    QCheckBox *chkRestrictNoOfDatapoints() const { return mRestrict; }
    NumberField *txtNoOfDatapoints() const { return mNoOfDatapoints; }
    QGroupBox *grpXAxis() const { return mGrpX; }
    QLineEdit *txtXAxisLabel() const { return mXLabel; }
    NumberField *txtMinX() const { return mMinX; }
    NumberField *txtMaxX() const { return mMaxX; }
    // 0 is sequential numbering, 1 a data column, 2 timestamps; any other index gives null.
    QRadioButton *rbDataSource(int index) const { return mDataSource.value(index); }
    QLineEdit *txtXDataColumn() const { return mColumn; }
    QComboBox *popXTimeScale() const { return mTimeScale; }
    UpDownArrows *udXAxisDataColumn() const { return mColumnArrows; }
    QWidget *Canvas1() const { return mCanvas1; }
    // 0 is Automatic and 1 is Fixed, as in rbYAutoScale; other indexes give null.
    QRadioButton *rbXAutoScale(int index) const { return mXAuto.value(index); }
    QWidget *Canvas2() const { return mCanvas2; }
    // 0 is Elapsed Time, 1 is Time of Day, and other indexes give null.
    QRadioButton *rbTimeReference(int index) const { return mTimeReference.value(index); }
    QLineEdit *txtTimeStampSeparator() const { return mSeparator; }
    QGroupBox *grpYAxis() const { return mGrpY; }
    QLineEdit *txtYAxisLabel() const { return mYLabel; }
    QRadioButton *rbYAutoScale(int index) const { return mYAuto.value(index); }
    NumberField *txtMinY() const { return mMinY; }
    NumberField *txtMaxY() const { return mMaxY; }
    QPushButton *btnHelp() const { return mHelp; }

    // True while SetGUI fills the controls; the change handlers do nothing then.
    bool GUISet = false;

    void SetGUI();
    // Writes straight into the client's settings and marks its contents changed, without
    // redrawing; btnOK_Action asks for the redraw afterwards.
    void GetGUI();
    void btnOK_Action();
    void btnCancel_Action();
    void btnHelp_Action();
    // Reads the source number from the button's "Index" property, so the button has to carry one.
    void rbDataSource_Action(QRadioButton *member);
    void txtXDataColumn_TextChange();
    void popXTimeScale_Change();
    void rbTimeReference_Action(QRadioButton *member);
    void udXAxisDataColumn_Up();
    void udXAxisDataColumn_Down();
    bool txtTimeStampSeparator_KeyDown(const QString &key);

    // The X label the dialog proposes for a data source.
    QString sourceLabel(int source) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    QGroupBox *buildChartGroup();
    QGroupBox *buildXGroup();
    QGroupBox *buildYGroup();
    // Fills members with Automatic at 0 and Fixed at 1, and returns the widget that holds them.
    QWidget *buildLimitChoice(QWidget *parent, QList<QRadioButton *> &members, const char *name,
                              const QString &tip);
    void Event_Open();
    int selected(const QList<QRadioButton *> &members) const;
    int columnNumber() const;

    // Becomes null when the terminal is destroyed, which the plain pointer below cannot do.
    QPointer<QWidget> mWinTerm;
    ChartClient *mClient; // the same window, while it lives
    // Ask again at each use instead of keeping the result, since the terminal can go away in the
    // meantime.
    ChartClient *client() const { return mWinTerm ? mClient : nullptr; }
    QPushButton *mCancel = nullptr;
    QPushButton *mOK = nullptr;
    QPushButton *mHelp = nullptr;
    QGroupBox *mGrpChart = nullptr;
    QLineEdit *mTitle = nullptr;
    QCheckBox *mShowLegend = nullptr;
    QCheckBox *mRestrict = nullptr;
    NumberField *mNoOfDatapoints = nullptr;
    QGroupBox *mGrpX = nullptr;
    QLineEdit *mXLabel = nullptr;
    NumberField *mMinX = nullptr;
    NumberField *mMaxX = nullptr;
    // In the radio button lists the position, the "Index" property and the stored setting are the
    // same number, so reordering a list changes what saved settings mean.
    QList<QRadioButton *> mDataSource;
    QLineEdit *mColumn = nullptr;
    QComboBox *mTimeScale = nullptr;
    UpDownArrows *mColumnArrows = nullptr;
    QWidget *mCanvas1 = nullptr;
    QList<QRadioButton *> mXAuto;
    QWidget *mCanvas2 = nullptr;
    QList<QRadioButton *> mTimeReference;
    QLineEdit *mSeparator = nullptr;
    QGroupBox *mGrpY = nullptr;
    QLineEdit *mYLabel = nullptr;
    QList<QRadioButton *> mYAuto;
    NumberField *mMinY = nullptr;
    NumberField *mMaxY = nullptr;
};
