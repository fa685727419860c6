#pragma once

#include "transfer/TransferLine.h"

#include <functional>
#include <vector>

// A serial device (or pseudo-terminal) lent to a transfer: its own descriptor, used on the
// transfer's thread and closed with this object. A real device's driver holds output a while.
class DeviceLine : public TransferLine
{
public:
    // Takes fd; baudRate times the output a real device still holds (0: a socket, no line
    // time); closed is called once fd is closed, on whatever thread lets the line go last.
    DeviceLine(int fd, int baudRate, std::function<void()> closed = {});
    ~DeviceLine() override;

    bool wait(int timeoutMs, bool forInput = true) override;
    QByteArray read() override;
    bool write(const QByteArray &data) override;
    void dropUnsent() override;
    // A socket's end: shuts our sending side, then reads what the peer still sends for up to waitMs
    // or until it closes, so that no reset throws our last bytes away. Nothing for a device.
    void shutDown(int waitMs);

private:
    // Polls the device for events and the wake-up: its revents; -1 when only woken or timed out.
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
