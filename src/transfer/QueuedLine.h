#pragma once

#include "transfer/TransferLine.h"

#include <QByteArray>

#include <functional>
#include <mutex>

// A connection that lives on the owner's thread (a TCP socket, the null device), for a transfer's
// thread: the owner pushes what it reads, and what the transfer writes goes to the owner's send.
class QueuedLine : public TransferLine
{
public:
    // send is called on the transfer's thread; it hands the bytes to the owner's thread.
    explicit QueuedLine(std::function<void(const QByteArray &)> send)
        : m_send(std::move(send))
    {}

    // The owner's thread: bytes that came.
    void push(const QByteArray &bytes);

    bool wait(int timeoutMs) override;
    QByteArray read() override;
    bool write(const QByteArray &data) override;
    // The owner's thread: the connection is gone; writes fail from now on.
    void close();

private:
    std::function<void(const QByteArray &)> m_send;
    std::mutex m_lock;
    QByteArray m_inbox;
};
