#pragma once

#include "options/ValueDialog.h"

class NumberField;
class QLabel;
class QLineEdit;
class QRadioButton;

// Asks for one TCP endpoint: client (address and port) or server (port). OK hands the owner the
// endpoint text ("TCP:" host ":" port, "TCPSERVER:" port); an address that is no host name or IP
// literal, or a port outside 1 to 65535, is refused with a message and the dialog stays open.
// Cancel empties an options dialog's TCPconfigStr and leaves a terminal unchanged.
class winTCPconfig : public ValueDialog
{
    Q_OBJECT

public:
    explicit winTCPconfig(TerminalOptionsHost *terminal);
    explicit winTCPconfig(DialogOwner *owner);

    QLabel *labIP1() const { return mLabMode; }
    // The Client (0) and Server (1) buttons; nothing for another index.
    QRadioButton *rbType(int index) const;
    QLabel *labIP() const { return mLabIP; }
    QLineEdit *txtIP() const { return mIP; }
    QLabel *labPort() const { return mLabPort; }
    NumberField *txtPort() const { return mPort; }
    QPushButton *btnOK() const { return mOK; }
    QPushButton *btnCancel() const { return mCancel; }

    void rbType_Action(QRadioButton *element);
    void btnOK_Action();
    void btnCancel_Action();
    void reject() override { btnCancel_Action(); }

private:
    void buildForm();
    void buildLayout();
    void Event_Open();

    QLabel *mLabMode = nullptr;
    QRadioButton *mClient = nullptr;
    QRadioButton *mServer = nullptr;
    QLabel *mLabIP = nullptr;
    QLineEdit *mIP = nullptr;
    QLabel *mLabPort = nullptr;
    NumberField *mPort = nullptr;
    QPushButton *mOK = nullptr;
    QPushButton *mCancel = nullptr;
};
