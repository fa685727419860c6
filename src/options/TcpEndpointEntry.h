#pragma once

#include <QString>

// The TCP endpoint dialog's fields turned into the endpoint text that port names carry, and back.
// Only a host name or an IP literal and a port from 1 to 65535 make an endpoint: anything else is
// refused with the field at fault, so no later step ever sees it.
struct TcpEndpointEntry
{
    enum class Fault { None, Host, Port };

    bool server = false;
    QString host = QStringLiteral("127.0.0.1");
    QString port = QStringLiteral("1025");

    // "TCP:" host ":" port for a client (an IPv6 host in brackets), "TCPSERVER:" port for a
    // server; empty when a field is at fault.
    QString text(Fault *fault = nullptr) const;

    // The fields of an endpoint text; the form's values (client, "127.0.0.1", "1025") where the
    // text is no endpoint. A server keeps the form's host.
    static TcpEndpointEntry fromText(const QString &text);
};
