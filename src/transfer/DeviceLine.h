#pragma once

#include "transfer/TransferLine.h"

#include <functional>
#include <vector>

// A serial device (or a pseudo-terminal) lent to a transfer: its own descriptor, read and written
// by the transfer's thread, closed with this object. A device with a driver of its own (one with
// modem lines) holds output for a while; a pseudo-terminal hands it on at once.
class DeviceLine : public TransferLine
{
public:
    // Takes fd; baudRate times the output a real device still holds (0: a socket, no line
    // time); closed is called once fd is closed, on whatever thread lets the line go last.
    DeviceLine(int fd, int baudRate, std::function<void()> closed = {});
    ~DeviceLine() override;

    bool wait(int timeoutMs) override;
    QByteArray read() override;
    bool write(const QByteArray &data) override;
    // A socket's end: our sending side shuts after what was written, then what the peer still
    // sends is read for up to waitMs or until it closes, so that the close is no reset that would
    // throw our last bytes away on the peer's side. Nothing for a device.
    void shutDown(int waitMs);

private:
    // Polls the device for events besides the wake-up; the device's revents, -1 on a wake-up or
    // the end of the time.
    int pollFor(short events, int timeoutMs);
    // Waits at most timeoutMs until what was written has left the driver.
    void waitForOutput(qint64 timeoutMs);
    qint64 lineMs(qint64 bytes) const;

    const int m_fd;
    const int m_baudRate;
    bool m_holdsOutput = false;
    std::vector<char> m_chunk;
    std::function<void()> m_closed;
};
