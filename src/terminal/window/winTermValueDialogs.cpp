// The terminal window's own openers of the custom-port and TCP endpoint dialogs.
#include "terminal/window/WindowConnection.h"
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "core/TerminalCore.h"
#include "terminal/window/WindowDialogs.h"

#include <QDialog>

void winTerm::ShowCustomPortDialog()
{
    noteHandler(QStringLiteral("ShowCustomPortDialog"), this);
    WindowDialogs *dialogs = WindowDialogs::installed();
    QDialog *dialog = dialogs ? dialogs->newCustomPortDialog(*this) : nullptr;
    if (!dialog)
        return;
    connect(dialog, &QDialog::finished, this, [this] {
        if (mClosing)
            return;
        if (core().link().CustomPortName.isEmpty())
            core().link().CustomPortName = core().settings().connection.PortName;
        else
            core().settings().connection.PortName = core().link().CustomPortName;
        tPort()->setConnectionType(DataConnection::Serial);
        setContentsChanged(true);
        connection().SetPortOptions();
    });
    dialog->open();
}

// Only OK changes the window: the new endpoint becomes its port, over TCP, and the settings count
// as changed so that closing the window offers to keep them.
void winTerm::ShowTCPconfigDialog()
{
    noteHandler(QStringLiteral("ShowTCPconfigDialog"), this);
    WindowDialogs *dialogs = WindowDialogs::installed();
    QDialog *dialog = dialogs ? dialogs->newTCPconfigDialog(*this) : nullptr;
    if (!dialog)
        return;
    connect(dialog, &QDialog::accepted, this, [this] {
        if (mClosing)
            return;
        tPort()->setConnectionType(DataConnection::TCP);
        setContentsChanged(true);
    });
    dialog->open();
}
