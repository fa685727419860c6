#pragma once

#include "options/ValueDialog.h"

class QLabel;
class QLineEdit;

// Asks for the path of a serial device that the catalogue does not list. OK hands the owner's
// CustomPortName the path trimmed (unchecked: a missing device is the connection's to report) and
// has a terminal device at that path listed from then on; Cancel empties it.
class winCustomPort : public ValueDialog
{
    Q_OBJECT

public:
    explicit winCustomPort(TerminalOptionsHost *terminal);
    explicit winCustomPort(DialogOwner *owner);

    QLabel *labPort() const { return mLabel; }
    QLineEdit *txtPort() const { return mField; }
    QPushButton *btnOK() const { return mOK; }
    QPushButton *btnCancel() const { return mCancel; }

    void btnOK_Action();
    void btnCancel_Action();
    void reject() override { btnCancel_Action(); }

private:
    void buildForm();
    void Event_Open();

    QLabel *mLabel = nullptr;
    QLineEdit *mField = nullptr;
    QPushButton *mOK = nullptr;
    QPushButton *mCancel = nullptr;
};
