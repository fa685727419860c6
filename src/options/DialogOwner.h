#pragma once

#include <QString>

class QWidget;

// The window that opened one of the small value dialogs, as far as the dialog reads and writes
// it. The connection-options dialog and the terminal window (through TerminalDialogOwner) are the
// real owners; each dialog uses only the fields it needs and the rest keep their empty defaults.
class DialogOwner
{
public:
    enum class Kind { Other, Options, Terminal };

    virtual ~DialogOwner() = default;

    virtual Kind ownerKind() const = 0;
    // The window the dialog is shown over.
    virtual QWidget *ownerWindow() const = 0;
    // The title of the terminal window concerned, without its "*" mark and trimmed.
    virtual QString terminalTitle() const { return {}; }

    // The TCP endpoint text: the options dialog's TCPconfigStr, a terminal's PortName.
    virtual QString TCPconfigStr() const { return {}; }
    virtual void setTCPconfigStr(const QString &text) { Q_UNUSED(text); }
    virtual QString CustomPortName() const { return {}; }
    virtual void setCustomPortName(const QString &path) { Q_UNUSED(path); }
    virtual void setCustomBaudRate(int rate) { Q_UNUSED(rate); }
    virtual void setCustomFontSize(int size) { Q_UNUSED(size); }
    virtual QString CustomCaptureName() const { return {}; }
    virtual void setCustomCaptureName(const QString &name) { Q_UNUSED(name); }
    // The keyword editor's OK: the owner rewrites its keyword rows from their rules.
    virtual void UpdateKeywordsList() {}
};
