#pragma once

class HttpRequestReader;

// Whether a request is meant for this server: its Host names this machine and the server's
// port (a name that only resolves here, as a rebinding site's would, does not), and a post
// comes from a page of this server by its Origin, else its Referer. Programs that send neither
// (curl, scripts) are served.
namespace HttpOrigin {

bool sameServer(const HttpRequestReader &request, int port);

} // namespace HttpOrigin
