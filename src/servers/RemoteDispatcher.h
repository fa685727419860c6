#pragma once

#include "servers/Remote_Packet.h"

class ScriptEngine;

// Turns one remote-control request into one call of the automation engine and its answer: the
// request's packet identifier, window identifier 255, an acknowledgement code and the result as
// text. Reads that remove data take only what one answer carries and leave the rest waiting;
// results that only copy data are cut to fit.
namespace RemoteDispatcher {

Remote_Packet Answer(const Remote_Packet &request, ScriptEngine &engine, int lastSocketError);
// The automation operation a request runs; empty for the protocol's own and unknown opcodes.
QString Operation(const Remote_Packet &request);

// The most bytes one answer carries raw, and as hex text ("41 42 ..." takes three characters
// a byte, less the last blank).
constexpr qint64 maxRawBytes = Remote_Packet::maxData;
constexpr qint64 maxHexBytes = (Remote_Packet::maxData + 1) / 3;

} // namespace RemoteDispatcher
