#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A TCP endpoint read from a port name: "TCP:" host ":" port or "TCPSERVER:" port.
class TCPconfig
{
public:
    QString Address() const { return mAddress; }
    void setAddress(const QString &address) { mAddress = address; }
    int Port() const { return mPort; }
    void setPort(int port) { mPort = port; }
    bool isServer() const { return misServer; }
    void setIsServer(bool server) { misServer = server; }

    // The endpoint of a port name, or nothing when the name is no valid TCP endpoint: wrong
    // number of fields, a port outside 1 to 65535, or a client host that is neither a host name
    // nor an IP literal.
    static std::optional<TCPconfig> GetTCPconfig(const QString &name);
    // The whole text is a host name (letters, digits, '-', '_' in dot-separated labels) or an IP
    // literal: no blank, control character or NUL anywhere, not even at the ends.
    static bool isValidHost(const QString &host);

private:
    static QStringList endpointFields(const QString &name);

    QString mAddress;
    int mPort = 0;
    bool misServer = false;
};
