/*
 * Each override records its call first, then returns failWith if it is not zero, leaving the state
 * and the caller's output untouched. Otherwise it works on the public fields that a test sets and
 * reads.
 */
#include "FakeSerialLines.h"

int FakeSerialLines::modemLines(int, int *lines)
{
    calls << QStringLiteral("modemLines");
    if (failWith)
        return failWith;
    *lines = inputs | outputs;
    return 0;
}

int FakeSerialLines::setModemLines(int, int lines, bool on)
{
    calls << QStringLiteral("setModemLines %1 %2").arg(lines).arg(on ? "on" : "off");
    if (failWith)
        return failWith;
    // Only the given bits change: with outputs 6, switching 2 off leaves 4, and switching it on
    // again gives 6.
    outputs = on ? (outputs | lines) : (outputs & ~lines);
    return 0;
}

int FakeSerialLines::setBreak(int, bool on)
{
    calls << QStringLiteral("setBreak %1").arg(on ? "on" : "off");
    if (failWith)
        return failWith;
    breakOn = on;
    return 0;
}

int FakeSerialLines::errorCounts(int, Platform::SerialErrorCounts *out)
{
    calls << QStringLiteral("errorCounts");
    if (failWith)
        return failWith;
    *out = counts;
    return 0;
}

int FakeSerialLines::baseSpeed(int fd, int *rate)
{
    calls << QStringLiteral("baseSpeed");
    if (failWith)
        return failWith;
    // Zero or less passes the question on to the real device, after the call was recorded.
    if (baudBase <= 0)
        return SerialLines::baseSpeed(fd, rate);
    *rate = baudBase;
    return 0;
}
