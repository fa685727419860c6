#pragma once

#include "options/DialogOwner.h"

#include <QPointer>

class TerminalOptionsHost;

// A terminal window as the owner of a value dialog: the TCP endpoint is its PortName, the custom
// port and the capture name its fields of the same name.
class TerminalDialogOwner : public DialogOwner
{
public:
    explicit TerminalDialogOwner(TerminalOptionsHost *terminal);

    Kind ownerKind() const override { return Kind::Terminal; }
    QWidget *ownerWindow() const override;
    QString terminalTitle() const override;
    QString TCPconfigStr() const override;
    void setTCPconfigStr(const QString &text) override;
    QString CustomPortName() const override;
    void setCustomPortName(const QString &path) override;
    QString CustomCaptureName() const override;
    void setCustomCaptureName(const QString &name) override;

private:
    // The window, or nothing once it is gone.
    TerminalOptionsHost *terminal() const { return mWindow ? mTerminal : nullptr; }

    QPointer<QWidget> mWindow;
    TerminalOptionsHost *mTerminal;
};
