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
    // wantMore too: the transfer took what filled the line, and the owner may push again.
    QueuedLine(std::function<void(const QByteArray &)> send, std::function<void()> wantMore)
        : m_send(std::move(send))
        , m_wantMore(std::move(wantMore))
    {}

    // The owner's thread: bytes that came, no more than room() (a flood waits in the owner's
    // connection, which stops reading its peer once its own buffer is full).
    void push(const QByteArray &bytes);
    qsizetype room() const;

    bool wait(int timeoutMs, bool forInput = true) override;
    QByteArray read() override;
    bool write(const QByteArray &data) override;
    // The owner's thread: the connection is gone; writes fail from now on.
    void close();

private:
    std::function<void(const QByteArray &)> m_send;
    const std::function<void()> m_wantMore;
    mutable std::mutex m_lock;
    QByteArray m_inbox;
};
