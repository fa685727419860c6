#pragma once

#include "charts/TraceProperySet.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class SmartColorWell;
class UpDownArrows;
class ChartClient;

// The trace properties sheet: label, colour, line style and width, marker, scaling and
// visibility of every trace of a terminal's chart. It edits copies; OK replaces the terminal's
// trace settings with them and redraws the chart, Cancel drops them.
class winTraceProperties : public QDialog
{
    Q_OBJECT

public:
    explicit winTraceProperties(QWidget *terminal); // a ChartClient

    QPushButton *btnCancel() const { return mCancel; }
    QPushButton *btnOK() const { return mOK; }
    QListWidget *lTraces() const { return mTraces; }
    QLineEdit *txtLabel() const { return mLabel; }
    SmartColorWell *cColor() const { return mColor; }
    QComboBox *popLineStyle() const { return mLineStyle; }
    QComboBox *popMarkerStyle() const { return mMarkerStyle; }
    QLineEdit *txtScalar() const { return mScalar; }
    UpDownArrows *udSacalar() const { return mArrows; }
    QComboBox *popLineWidth() const { return mLineWidth; }
    QCheckBox *chkVisible() const { return mVisible; }
    QPushButton *btnHelp() const { return mHelp; }

    // The working copies, one per trace.
    const QList<TraceProperySet> &workingCopies() const { return mTraceProperties; }
    qsizetype activeRow() const { return mActiveRow; }

    void PopulateGUI();
    void RetrieveGUI();
    void btnOK_Action();
    void btnCancel_Action();
    void btnHelp_Action();
    void lTraces_Change();
    void txtLabel_TextChange();
    void udSacalar_Up();
    void udSacalar_Down();

private:
    void buildForm();
    void Event_Open();
    QLabel *label(const char *name, const char *caption, const QString &tip);
    bool pickerOpen() const;
    // The exponent that the scale field shows, and the field set to show one.
    qint64 shownExponent() const;
    void showExponent(qint64 exponent);

    QPointer<QWidget> mWinTerm;
    ChartClient *mClient; // the same window, while it lives
    ChartClient *client() const { return mWinTerm ? mClient : nullptr; }
    QList<TraceProperySet> mTraceProperties;
    qsizetype mActiveRow = 0;
    QPushButton *mCancel = nullptr;
    QPushButton *mOK = nullptr;
    QListWidget *mTraces = nullptr;
    QLineEdit *mLabel = nullptr;
    SmartColorWell *mColor = nullptr;
    QComboBox *mLineStyle = nullptr;
    QComboBox *mMarkerStyle = nullptr;
    QLineEdit *mScalar = nullptr;
    UpDownArrows *mArrows = nullptr;
    QComboBox *mLineWidth = nullptr;
    QCheckBox *mVisible = nullptr;
    QPushButton *mHelp = nullptr;
};
