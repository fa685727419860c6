#include "transfer/QueuedLine.h"

#include <poll.h>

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

bool QueuedLine::wait(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_inbox.isEmpty()) {
        lock.unlock();
        pollfd wake{wakeFd(), POLLIN, 0};
        if (::poll(&wake, 1, timeoutMs) > 0)
            takeWake();
        lock.lock();
    }
    return !m_inbox.isEmpty();
}

QByteArray QueuedLine::read()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return std::exchange(m_inbox, {});
}

bool QueuedLine::write(const QByteArray &data)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_send || ended() || writesInterrupted())
        return false;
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
