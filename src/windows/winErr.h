#pragma once

#include "common/SingleWindow.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;
class ProgressWheel;

// The error window: tells the user that the program must close, shows the crash report and
// offers to send it by mail, alone or with the user's address and comment. It never ends the
// program itself; the crash handler does once it has closed.
class winErr : public QDialog
{
    Q_OBJECT

public:
    static winErr *instance() { return SingleWindow<winErr>::instance(); }
    static bool exists() { return SingleWindow<winErr>::exists(); }

    // Shows the report modally and returns when the window has closed. Under the dialog hook
    // the window is logged and answered with its default button instead.
    void ShowError(const QStringList &systemInfo, const QStringList &callStack);
    void SendReport();
    void btnOK_Action();
    void radioAction_Action();
    // The choice selected: 0 send nothing, 1 the report, 2 the report with feedback.
    int selectedAction() const;

    QStringList mSystemInfo;
    QStringList mCallStack;
    QStringList mContactInfo;
    // The file that keeps the whole report; the mail names it when the report must be cut.
    QString mReportFile;

    QRadioButton *radioAction(int index) const { return mRadio[index]; }
    QLineEdit *txtEmail() const { return mEmail; }
    QTextEdit *txtComment() const { return mComment; }
    QTextEdit *txtReport() const { return mReport; }
    QPushButton *btnOK() const { return mOK; }

    static QString headerText();

private:
    friend class SingleWindow<winErr>;
    winErr();
    void CreateControls();
    QWidget *headerRow();
    QWidget *bottomRow();
    void Event_Open();

    QRadioButton *mRadio[3] = {nullptr, nullptr, nullptr};
    QLineEdit *mEmail = nullptr;
    QTextEdit *mComment = nullptr;
    QTextEdit *mReport = nullptr;
    QPushButton *mOK = nullptr;
    QLabel *mStatus = nullptr;
    ProgressWheel *mWheel = nullptr;
    QList<QWidget *> mContactControls; // labEmail, labEmail2, txtEmail, labComment, txtComment
};
