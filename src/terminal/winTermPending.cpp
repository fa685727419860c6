// Operations of other parts that this window calls before those parts are built. Each stands in
// until its owner's work is merged.
#include "terminal/winTerm.h"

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
