// The terminal window's own openers of the custom-port, TCP endpoint and capture-name dialogs.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "options/winCaptureFilename.h"
#include "options/winCustomPort.h"
#include "options/winTCPconfig.h"

#include <QPointer>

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

// The automatic capture waits for the name, so the dialog runs modally over the window. With the
// test dialog hook set nobody could answer it: the name is confirmed as OK would, unchanged.
void winTerm::askCaptureFilename()
{
    QPointer<winCaptureFilename> dialog = new winCaptureFilename(this);
    if (qEnvironmentVariableIsSet("BRENVALE_TEST_DIALOGS")) {
        delete dialog;
        return;
    }
    dialog->exec();
}
