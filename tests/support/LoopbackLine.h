#pragma once

#include <QtGlobal>

class DataConnection;

// Opens connection as a TCP server on 127.0.0.1, on a port that was free a moment ago; the port,
// or 0 when it does not listen.
quint16 listenOnLoopback(DataConnection &connection);
// A socket connected to 127.0.0.1:port, for a device or a tool to write on, or -1. No delay for
// small writes: the tools write a block in several, and each would wait for the peer's
// delayed acknowledgement.
int connectToLoopback(quint16 port);
