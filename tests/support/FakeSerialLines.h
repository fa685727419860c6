#pragma once

#include "platform/SerialLines.h"

#include <QStringList>

// Plays a serial driver's modem lines, break, error counts and base speed for a port opened on a
// pseudo-terminal; settings and data still go to the real device. Every call is recorded.
class FakeSerialLines : public Platform::SerialLines
{
public:
    int inputs = 0;  // CTS, DSR, DCD, RI as the device would report them
    int outputs = 0; // DTR and RTS as the port last set them
    bool breakOn = false;
    Platform::SerialErrorCounts counts;
    int baudBase = 0; // the base speed the driver reports; 0 asks the device (a pty has none)
    int failWith = 0; // errno for every line call, 0 for success
    QStringList calls;

    int modemLines(int fd, int *lines) override;
    int setModemLines(int fd, int lines, bool on) override;
    int setBreak(int fd, bool on) override;
    int errorCounts(int fd, Platform::SerialErrorCounts *out) override;
    int baseSpeed(int fd, int *rate) override;
};
