#pragma once

#include <QtGlobal>

namespace Platform {

// Modem lines as one bit set; the same bits for outputs (DTR, RTS) and inputs.
enum SerialLine : int {
    LineDTR = 0x01,
    LineRTS = 0x02,
    LineCTS = 0x04,
    LineDSR = 0x08,
    LineDCD = 0x10,
    LineRI = 0x20,
};

struct SerialErrorCounts
{
    qint64 framing = 0;
    qint64 parity = 0;
    qint64 overrun = 0;
    qint64 breaks = 0;
    qint64 bufferOverrun = 0;
};

// Line settings as the port applies them to the device.
struct SerialSettings
{
    int baudRate = 9600;
    int dataBits = 8; // 5 to 8
    int parity = 0;   // 0 none, 1 odd, 2 even, 3 space, 4 mark
    int stopBits = 0; // 0 one, 1 one and a half, 2 two
    bool flowCTS = false;
    bool flowXON = false;
    bool hangUpOnClose = true; // drop DTR when the device is closed
};

// The termios flag words, as the kernel keeps them.
struct TermiosFlags
{
    quint32 iflag = 0;
    quint32 oflag = 0;
    quint32 cflag = 0;
    quint32 lflag = 0;
};

// The boundary between the serial port and the kernel's tty driver: every ioctl the port needs
// besides plain read() and write(). The base class talks to Linux; tests replace the parts a
// pseudo-terminal cannot show (modem lines, break, error counts). Each call returns 0 or errno.
class SerialLines
{
public:
    virtual ~SerialLines();

    // The flags for raw data with the given framing and flow control, edited from the current ones
    // (the speed bits are left alone).
    static TermiosFlags termiosFlags(const SerialSettings &settings, TermiosFlags current);

    virtual int lockExclusive(int fd);
    virtual int applySettings(int fd, const SerialSettings &settings);
    // The rate the device runs at now (termios2 speed), for checks.
    virtual int currentBaudRate(int fd, int *rate);
    virtual int modemLines(int fd, int *lines);
    virtual int setModemLines(int fd, int lines, bool on);
    virtual int setBreak(int fd, bool on);
    virtual int errorCounts(int fd, SerialErrorCounts *counts);
    // The base speed the driver reports (TIOCGSERIAL's baud_base): the fastest rate of the
    // UART's clock. *rate is 0 when the driver leaves it out.
    virtual int baseSpeed(int fd, int *rate);
    virtual int outputQueue(int fd, int *bytes);
    virtual int discardBuffers(int fd);
};

} // namespace Platform
