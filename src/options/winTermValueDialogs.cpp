// The terminal window's own openers of the custom-port and TCP endpoint dialogs (quick menu).
#include "terminal/winTerm.h"

#include "connection/DataConnection.h"
#include "options/winCustomPort.h"
#include "options/winTCPconfig.h"

void winTerm::ShowCustomPortDialog()
{
    noteHandler(QStringLiteral("ShowCustomPortDialog"), this);
    auto *dialog = new winCustomPort(this);
    connect(dialog, &QDialog::finished, this, [this] {
        if (isClosing)
            return;
        if (CustomPortName.isEmpty())
            CustomPortName = PortName;
        else
            PortName = CustomPortName;
        tPort()->setConnectionType(DataConnection::Serial);
        setContentsChanged(true);
        SetPortOptions();
    });
    dialog->open();
}

// Only OK changes the window: the new endpoint becomes its port, over TCP, and the settings count
// as changed so that closing the window offers to keep them.
void winTerm::ShowTCPconfigDialog()
{
    noteHandler(QStringLiteral("ShowTCPconfigDialog"), this);
    auto *dialog = new winTCPconfig(this);
    connect(dialog, &QDialog::accepted, this, [this] {
        if (isClosing)
            return;
        tPort()->setConnectionType(DataConnection::TCP);
        setContentsChanged(true);
    });
    dialog->open();
}
