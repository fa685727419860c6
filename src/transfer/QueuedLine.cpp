/*
 * Hands bytes between the transfer's thread and the line's owner: push() fills an inbox and wakes
 * the waiter, read() empties it whole, write() passes data straight to m_send. One mutex guards
 * both the inbox and m_send.
 */
#include "transfer/QueuedLine.h"

#include "transfer/ModemLink.h"

#include <poll.h>

namespace {

// What waits here for the transfer's thread at most: as much as its link takes.
constexpr qsizetype InboxLimit = ModemLink::InputLimit;

} // namespace

void QueuedLine::push(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_inbox += bytes;
    }
    wake();
}

qsizetype QueuedLine::room() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return qMax<qsizetype>(0, InboxLimit - m_inbox.size());
}

bool QueuedLine::wait(int timeoutMs, bool forInput)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!forInput || m_inbox.isEmpty()) {
        // Polling with the lock held would keep push() from adding the very bytes awaited.
        lock.unlock();
        pollfd wake{wakeFd(), POLLIN, 0};
        if (::poll(&wake, 1, timeoutMs) > 0)
            takeWake();
        lock.lock();
    }
    return forInput && !m_inbox.isEmpty();
}

QByteArray QueuedLine::read()
{
    bool wasFull = false;
    QByteArray bytes;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        wasFull = m_inbox.size() >= InboxLimit;
        bytes = std::exchange(m_inbox, {});
    }
    // Called after the lock is released, so the hook may itself call room() or push().
    if (wasFull && m_wantMore)
        m_wantMore();
    return bytes;
}

bool QueuedLine::write(const QByteArray &data)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_send || ended() || writesInterrupted())
        return false;
    // Runs under the lock, so close() waits for a send in progress; m_send must not call back into
    // methods that lock.
    m_send(data);
    return true;
}

void QueuedLine::close()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_send = nullptr;
    }
    setEnded();
}
