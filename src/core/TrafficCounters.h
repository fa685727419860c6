#pragma once

#include <QtGlobal>

// Bytes and chart points counted since the statistics were last reset.
struct TrafficCounters
{
    quint64 ByteCountRX = 0;
    quint64 ByteCountTX = 0;
    quint64 DataPointCount = 0;
    int LastByteCount = 0;
};
