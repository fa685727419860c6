#pragma once

#include <QByteArray>

#include <atomic>
#include <mutex>
#include <thread>

// An XMODEM receiver with CRC on a pty's master, on a thread of its own, as a peer in another
// process is: it asks with "C" until the first block comes, answers each whole block (128 or
// 1024 bytes) with ACK the moment it is in, and ACKs the EOT, with farewell in the same write
// (a device's prompt after the transfer), answerDelayMs after the block is in. The blocks' data
// are kept.
class AnsweringReceiver
{
public:
    AnsweringReceiver(int masterFd, const QByteArray &farewell, int answerDelayMs = 0);
    ~AnsweringReceiver();
    AnsweringReceiver(const AnsweringReceiver &) = delete;
    AnsweringReceiver &operator=(const AnsweringReceiver &) = delete;

    bool finished() const { return m_finished; }
    int blocks() const { return m_blocks; }
    QByteArray data() const;

private:
    void run();
    // Takes what whole blocks and EOTs the input holds, answering each.
    void answer();
    void write(const QByteArray &bytes);

    const int m_fd;
    const QByteArray m_farewell;
    const int m_answerDelayMs;
    QByteArray m_input;
    mutable std::mutex m_dataLock;
    QByteArray m_data;
    std::atomic<int> m_blocks{0};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
