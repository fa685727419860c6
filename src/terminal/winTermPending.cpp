// Operations of other parts that this window calls before those parts are built. Each stands in
// until its owner's work is merged.
#include "terminal/winTerm.h"

// Stands in until the options dialog is built: no dialog is open to show a page of.
void winTerm::showOptionsPage(const QString &)
{
    noteHandler(QStringLiteral("showOptionsPage"), this);
}

// Stands in until file transfer is built: the transfer ends at once, and its end clears the
// scripted flag as a real one does.
void winTerm::SendFiles(const QStringList &, int mode)
{
    noteHandler(QStringLiteral("SendFiles"), this, mode);
    ScriptIsRunning = false;
}

// Stands in until file transfer is built, as SendFiles.
void winTerm::ReceiveFiles(const QString &, int mode)
{
    noteHandler(QStringLiteral("ReceiveFiles"), this, mode);
    ScriptIsRunning = false;
}

// Stands in until file transfer is built: the status of the transfer in xm.
int winTerm::FileXferStatus() const
{
    return 0;
}

// Stands in until file transfer is built: whether xm runs.
bool winTerm::FileXferRunning() const
{
    return false;
}

#include "app/App.h"

#include <QHostAddress>
#include <QNetworkInterface>

// Stands in until the remote-control code builds the local address.
QString App::GetLocalIP()
{
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    return QStringLiteral("127.0.0.1");
}
