#pragma once

#include <QDialog>
#include <QList>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TransferClient;

// The protocol chooser shown before an interactive send ("SEND") or receive ("RECV"). It writes
// the choice into the terminal window's FileXferMode and, through FileXferAbort, tells the caller
// whether to go on; it starts nothing itself.
class winFileXferConfig : public QDialog
{
    Q_OBJECT

public:
    // The window is a TransferClient.
    winFileXferConfig(QWidget *term, const QString &task);

    // Modal within the terminal window; with dialogs answered headless, put as a question.
    void showModalWithin();

    QPushButton *btnCancel() const { return mCancel; }
    QPushButton *btnOK() const { return mOK; }
    QGroupBox *grpProtocolOption() const { return mGroup; }
    QButtonGroup *rProtocol() const { return mProtocol; }

    void btnOK_Action();
    void btnCancel_Action();
    void rProtocol_SelectionChanged();
    void UpdateButton();
    // The protocol of the selected entry; -1 when none is selected.
    int selectedMode() const;

    // The protocol list's help text.
    static QString helpText();
    static QStringList entries();

protected:
    void reject() override;

private:
    void CreateControls();
    void Event_Open();

    QWidget *mWinTerm;
    TransferClient *mClient;
    QString mTask;
    QPushButton *mCancel = nullptr;
    QPushButton *mOK = nullptr;
    QGroupBox *mGroup = nullptr;
    QButtonGroup *mProtocol = nullptr;
    QList<QRadioButton *> mButtons;
};
