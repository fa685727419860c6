#pragma once

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;

// The find dialog: one line of text to find in a terminal's plain view or in the help window
// (a FindClient). Shown modally within its owner; it closes itself after Find or Cancel.
class WinFind : public QDialog
{
    Q_OBJECT

public:
    explicit WinFind(QWidget *owner);

    QPushButton *btnCancel() const { return mCancel; }
    QLineEdit *txtFind() const { return mFind; }
    QPushButton *btnFind() const { return mFindButton; }

    void btnFind_Action();
    void btnCancel_Action();

    QPointer<QWidget> mWin;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Event_Open();

    QPushButton *mCancel = nullptr;
    QLineEdit *mFind = nullptr;
    QPushButton *mFindButton = nullptr;
    bool mOpened = false;
};
