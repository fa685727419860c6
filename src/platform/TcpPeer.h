#pragma once

#include <QtGlobal>

namespace Platform {

// Whether the peer of a connected TCP socket has finished sending: its close has reached this
// machine, though bytes it sent before may still wait to be read.
bool tcpPeerHasClosed(qintptr descriptor);

} // namespace Platform
