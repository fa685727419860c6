#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

// The device side of a window's line (a pty's master, or a socket connected to the window) after
// a transfer, on a thread of its own: once told to go on, it keeps quiet, prints a line every
// 0.3 s, floods the line for a moment and then says so, or closes its side. Until then it can
// play a sender whose every block is damaged, which stops at the receiver's first CAN.
class LineDevice
{
public:
    enum class After { Quiet, Prints, Close, Flood };
    using Clock = std::chrono::steady_clock;

    // closeSide closes the device's side of the line (After::Close), on the device's thread.
    LineDevice(int fd, After after, std::function<void()> closeSide);
    ~LineDevice();
    LineDevice(const LineDevice &) = delete;
    LineDevice &operator=(const LineDevice &) = delete;

    // Plays a YMODEM sender whose blocks never pass their check, until a CAN comes; status is
    // read as that CAN comes.
    void sendDamagedBlocks(const std::atomic<qint64> *status);
    // The transfer has ended on the device side: what comes after begins now.
    void goOn();
    // The damaged sender read a CAN, and the status the transfer had then.
    bool cancelRead() const { return m_cancelRead; }
    qint64 statusAtCancel() const { return m_statusAtCancel; }
    // What was printed so far (lines, or a flood's chunks), with when each went.
    QList<QPair<QByteArray, Clock::time_point>> printed() const;
    bool done() const { return m_done; }
    // The text that a flood ends with.
    static QByteArray floodEnd() { return "end of the flood\r\n"; }

private:
    void run();
    void damagedSender();
    void after();
    bool write(const QByteArray &bytes);
    void print(const QByteArray &line);

    const int m_fd;
    const After m_after;
    const std::function<void()> m_closeSide;
    std::atomic<bool> m_damaged{false};
    const std::atomic<qint64> *m_status = nullptr;
    std::atomic<qint64> m_statusAtCancel{0};
    std::atomic<bool> m_go{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cancelRead{false};
    std::atomic<bool> m_done{false};
    mutable std::mutex m_lock;
    QList<QPair<QByteArray, Clock::time_point>> m_printed;
    std::thread m_thread;
};
