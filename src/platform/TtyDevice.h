#pragma once

#include <QString>

namespace Platform {

// What Linux tells of a terminal device: whether a path is one, its driver and the strings of
// its USB adapter. The roots of sysfs and procfs are parameters so that fake trees can stand in.
class TtyDevice
{
public:
    struct Details
    {
        QString driver;       // "ftdi_sio", "cdc_acm", "serial8250", "pty_slave"...
        QString description;  // the USB interface's string, else the USB product
        QString manufacturer; // the USB manufacturer
        int baseSpeed = 0;    // the serial core's base speed (its UART clock / 16), 0 for none
    };

    // A character device that a tty driver serves, other than the system's own (/dev/tty,
    // /dev/console, /dev/ptmx) and the master side of pseudo-terminals.
    static bool isTerminalDevice(const QString &path,
                                 const QString &procRoot = QStringLiteral("/proc"));
    // What sysfs and the tty driver table say of the device at path; empty texts where they
    // say nothing.
    static Details details(const QString &path, const QString &sysRoot = QStringLiteral("/sys"),
                           const QString &procRoot = QStringLiteral("/proc"));
};

} // namespace Platform
