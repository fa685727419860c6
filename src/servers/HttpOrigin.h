#pragma once

#include <QByteArrayView>
#include <QStringList>

class HttpRequestReader;

// Whether a request is meant for this server: its Host names this server by one of its own
// addresses or "localhost" and its port, in the one plain form "host[:port]" (a name that only
// resolves here, as a rebinding site's would, does not; nor do odd spellings of an address),
// and a post comes from a page of this server by its Origin, else its Referer. Programs that
// send neither (curl, scripts) are served.
namespace HttpOrigin {

// The names a request may give this server; worked out when it starts listening.
struct ServerNames
{
    int port = 0;
    // Lower case: "localhost", dotted IPv4 addresses and bracketed IPv6 addresses.
    QStringList hosts;
};

// The names of a server on the port, listening on 127.0.0.1 or on every interface.
ServerNames namesFor(int port, bool allInterfaces);

// A Host value: "host" or "host:port", nothing before or after.
bool namesServer(QByteArrayView host, const ServerNames &names);
// An Origin ("http://host[:port]") or a Referer (the same followed by a path from "/").
bool isServerOrigin(QByteArrayView origin, const ServerNames &names);
bool isServerReferer(QByteArrayView referer, const ServerNames &names);

bool sameServer(const HttpRequestReader &request, const ServerNames &names);

} // namespace HttpOrigin
