// Kernel termios (termios2) and glibc's <termios.h> cannot share a file: this one speaks to the
// driver through ioctls only.
#include "platform/SerialLines.h"

#include <asm/termbits.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace Platform {

namespace {

// Call this directly on a system call's return value, because another call in between could
// overwrite errno.
int result(int rc)
{
    return rc < 0 ? errno : 0;
}

// Any value outside 5 to 7 gives 8 bits. The CS values share the CSIZE field, so the caller clears
// that field before setting one.
tcflag_t dataBitsFlag(int bits)
{
    switch (bits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

void applyParity(termios2 &t, int parity)
{
    // Cleared first so that nothing of the old parity survives: going from mark (4) to even (2)
    // would otherwise keep CMSPAR and PARODD.
    t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    t.c_iflag &= ~INPCK;
    switch (parity) {
    case 1:
        t.c_cflag |= PARENB | PARODD;
        break;
    case 2:
        t.c_cflag |= PARENB;
        break;
    case 3:
        // CMSPAR makes the parity bit constant: 0 (space) with PARODD clear, 1 (mark) with it set.
        t.c_cflag |= PARENB | CMSPAR;
        break;
    case 4:
        t.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    default:
        return;
    }
    // Reached only with a parity chosen; none or an unknown value has returned above and leaves
    // input checking off.
    t.c_iflag |= INPCK;
}

void makeRaw(termios2 &t)
{
    // This also clears IXON and IXOFF, so software flow control must be set after this call, as
    // termiosFlags does.
    t.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // CLOCAL ignores the carrier line, so a device that does not raise DCD still works; CREAD
    // turns the receiver on.
    t.c_cflag |= CREAD | CLOCAL;
}

} // namespace

SerialLines::~SerialLines() = default;

int SerialLines::lockExclusive(int fd)
{
    // TIOCEXCL keeps other users out; flock also keeps out this user and root.
    if (ioctl(fd, TIOCEXCL) < 0 && errno != ENOTTY)
        return errno;
    // LOCK_NB fails at once with EWOULDBLOCK instead of waiting. The lock belongs to the open file
    // description, so a duplicated descriptor keeps it held after the original is closed.
    return result(flock(fd, LOCK_EX | LOCK_NB));
}

TermiosFlags SerialLines::termiosFlags(const SerialSettings &s, TermiosFlags f)
{
    termios2 t{};
    t.c_iflag = f.iflag;
    t.c_oflag = f.oflag;
    t.c_cflag = f.cflag;
    t.c_lflag = f.lflag;
    makeRaw(t);
    // Each of these is set again below only if the settings ask for it. For 7 data bits, even
    // parity and stopBits 0 the result has CS7 and PARENB, with CSTOPB clear.
    t.c_cflag &= ~(CSIZE | CSTOPB | CRTSCTS | HUPCL);
    t.c_cflag |= dataBitsFlag(s.dataBits);
    applyParity(t, s.parity);
    // Linux has no 1.5 stop bits: CSTOPB gives 1.5 with 5 data bits on a UART, else 2.
    if (s.stopBits == 1 || s.stopBits == 2)
        t.c_cflag |= CSTOPB;
    if (s.flowCTS)
        t.c_cflag |= CRTSCTS;
    if (s.flowXON)
        t.c_iflag |= IXON | IXOFF;
    if (s.hangUpOnClose)
        t.c_cflag |= HUPCL;
    return {t.c_iflag, t.c_oflag, t.c_cflag, t.c_lflag};
}

int SerialLines::applySettings(int fd, const SerialSettings &s)
{
    // A rate of 0 would read as B0, which hangs the line up.
    if (s.baudRate < 1)
        return EINVAL;
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) < 0)
        return errno;
    // Starting from the device's current flags keeps the bits that the settings do not cover.
    const TermiosFlags f = termiosFlags(s, {t.c_iflag, t.c_oflag, t.c_cflag, t.c_lflag});
    t.c_iflag = f.iflag;
    t.c_oflag = f.oflag;
    t.c_cflag = f.cflag;
    t.c_lflag = f.lflag;
    t.c_cc[VMIN] = 1; // a read of 0 bytes then means the device hung up, never "no data yet"
    t.c_cc[VTIME] = 0;
    // BOTHER takes any integer rate in c_ispeed/c_ospeed.
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = speed_t(s.baudRate);
    t.c_ospeed = speed_t(s.baudRate);
    // TCSETS2 applies the change at once, without waiting for queued output to leave.
    return result(ioctl(fd, TCSETS2, &t));
}

int SerialLines::currentBaudRate(int fd, int *rate)
{
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) < 0)
        return errno;
    *rate = int(t.c_ospeed);
    return 0;
}

int SerialLines::modemLines(int fd, int *lines)
{
    int bits = 0;
    if (ioctl(fd, TIOCMGET, &bits) < 0)
        return errno;
    *lines = ((bits & TIOCM_DTR) ? LineDTR : 0) | ((bits & TIOCM_RTS) ? LineRTS : 0) |
             ((bits & TIOCM_CTS) ? LineCTS : 0) | ((bits & TIOCM_DSR) ? LineDSR : 0) |
             ((bits & TIOCM_CD) ? LineDCD : 0) | ((bits & TIOCM_RI) ? LineRI : 0);
    return 0;
}

int SerialLines::setModemLines(int fd, int lines, bool on)
{
    // Input lines in the set are ignored; with no output line left, the call succeeds without
    // touching the device.
    int bits = ((lines & LineDTR) ? TIOCM_DTR : 0) | ((lines & LineRTS) ? TIOCM_RTS : 0);
    if (bits == 0)
        return 0;
    // TIOCMBIS and TIOCMBIC change only the lines named in bits, so setting DTR leaves RTS as it
    // was.
    return result(ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits));
}

int SerialLines::setBreak(int fd, bool on)
{
    return result(ioctl(fd, on ? TIOCSBRK : TIOCCBRK));
}

int SerialLines::errorCounts(int fd, SerialErrorCounts *counts)
{
    serial_icounter_struct c{};
    if (ioctl(fd, TIOCGICOUNT, &c) < 0)
        return errno;
    // These are running totals, so a caller finds new errors by comparing with its previous
    // reading, as SerialPort::checkErrorCounts does.
    counts->framing = c.frame;
    counts->parity = c.parity;
    counts->overrun = c.overrun;
    counts->breaks = c.brk;
    counts->bufferOverrun = c.buf_overrun;
    return 0;
}

int SerialLines::baseSpeed(int fd, int *rate)
{
    serial_struct info{};
    if (ioctl(fd, TIOCGSERIAL, &info) < 0)
        return errno;
    *rate = qMax(0, info.baud_base);
    return 0;
}

int SerialLines::outputQueue(int fd, int *bytes)
{
    return result(ioctl(fd, TIOCOUTQ, bytes));
}

int SerialLines::discardBuffers(int fd)
{
    return result(ioctl(fd, TCFLSH, TCIOFLUSH));
}

} // namespace Platform
