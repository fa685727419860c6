#include "transfer/ModemLink.h"

#include "transfer/ModemBlock.h"
#include "transfer/ModemState.h"

ModemLink::ModemLink(ModemState &state)
    : m_state(state)
{}

void ModemLink::start(ModemCoroutine<void> root, qint64 nowMs)
{
    m_root = std::move(root);
    m_now = nowMs;
    m_wait = Wait::None;
    m_root.start();
    if (m_root.done())
        m_wait = Wait::Finished;
}

void ModemLink::stop()
{
    m_handle = {};
    m_root = ModemCoroutine<void>();
    m_wait = Wait::Finished;
}

qint64 ModemLink::wantedBytes() const
{
    switch (m_wait) {
    case Wait::Read:
        return qMax<qint64>(0, m_count - m_input.size());
    case Wait::Drain:
        return AllBytes;
    default:
        return 0;
    }
}

void ModemLink::written(bool ok)
{
    m_writeOk = ok;
    m_writeDone = true;
}

qint64 ModemLink::wakeAt() const
{
    switch (m_wait) {
    case Wait::Read:
    case Wait::Sleep:
    case Wait::Drain:
        return m_deadline;
    default:
        return -1;
    }
}

bool ModemLink::ready() const
{
    switch (m_wait) {
    case Wait::Read:
        return m_input.size() >= m_count || m_now >= m_deadline || m_state.Cancel;
    case Wait::Drain:
    case Wait::Sleep:
        return m_now >= m_deadline;
    case Wait::Write:
        return m_writeDone;
    case Wait::None:
    case Wait::Finished:
        break;
    }
    return false;
}

void ModemLink::resume()
{
    if (!ready() || !m_handle)
        return;
    const std::coroutine_handle<> handle = std::exchange(m_handle, {});
    m_wait = Wait::None;
    handle.resume();
    if (m_root.done())
        m_wait = Wait::Finished;
}

QByteArray ModemLink::take(qint64 count)
{
    const qint64 n = qMin<qint64>(count, m_input.size());
    QByteArray out = m_input.left(n);
    m_input.remove(0, n);
    return out;
}

ModemLink::ReadAwaiter ModemLink::getc(int count, int timeoutSeconds)
{
    return getcWithin(count, qint64(qMax(0, timeoutSeconds)) * 1000);
}

ModemLink::ReadAwaiter ModemLink::getcWithin(int count, qint64 timeoutMs)
{
    ReadAwaiter awaiter;
    awaiter.link = this;
    awaiter.kind = Wait::Read;
    awaiter.count = qMax(0, count);
    awaiter.deadline = m_now + qMax<qint64>(0, timeoutMs);
    return awaiter;
}

ModemLink::ReadAwaiter ModemLink::drain()
{
    ReadAwaiter awaiter;
    awaiter.link = this;
    awaiter.kind = Wait::Drain;
    awaiter.count = AllBytes;
    awaiter.deadline = m_now;
    return awaiter;
}

ModemLink::WriteAwaiter ModemLink::putc(const QByteArray &data, HandOver handOver)
{
    m_state.postCount(QStringLiteral("TXbytes"), data.size());
    m_output = data;
    m_handOver = handOver;
    m_writeDone = false;
    WriteAwaiter awaiter;
    awaiter.link = this;
    awaiter.kind = Wait::Write;
    return awaiter;
}

ModemLink::SleepAwaiter ModemLink::sleep(int ms)
{
    SleepAwaiter awaiter;
    awaiter.link = this;
    awaiter.kind = Wait::Sleep;
    awaiter.deadline = m_now + qMax(0, ms);
    return awaiter;
}

bool ModemLink::WaitBase::await_ready() const
{
    // A read whose bytes are there already goes on without a round through the driver.
    return kind == Wait::Read && link->m_input.size() >= count;
}

void ModemLink::WaitBase::await_suspend(std::coroutine_handle<> handle)
{
    link->m_handle = handle;
    link->m_wait = kind;
    link->m_count = count;
    link->m_deadline = deadline;
}

QByteArray ModemLink::ReadAwaiter::await_resume()
{
    const QByteArray bytes = link->take(count);
    link->m_state.postCount(QStringLiteral("RXbytes"), bytes.size());
    return bytes;
}

bool ModemLink::WriteAwaiter::await_resume()
{
    link->m_output.clear();
    return link->m_writeOk;
}

ModemCoroutine<int> ModemLink::purge()
{
    co_await sleep(1000);
    int total = 0;
    for (;;) {
        // The drain takes what the line holds and posts its count.
        const QByteArray thrown = co_await drain();
        if (thrown.isEmpty())
            break;
        total += int(thrown.size());
        co_await sleep(1000);
    }
    co_return total;
}

ModemCoroutine<QByteArray> ModemLink::discardWaiting()
{
    co_return co_await drain();
}

ModemCoroutine<QByteArray> ModemLink::readUntilQuiet(qint64 quietMs, qint64 limitMs)
{
    QByteArray burst;
    const qint64 end = m_now + qMax<qint64>(0, limitMs);
    for (;;) {
        burst += co_await drain();
        const qint64 left = end - m_now;
        if (left <= 0 || m_state.Cancel)
            break;
        const QByteArray more = co_await getcWithin(1, qMin(quietMs, left));
        if (more.isEmpty())
            break;
        burst += more;
    }
    co_return burst;
}

ModemCoroutine<void> ModemLink::Abort(int count)
{
    m_state.AddLog(QStringLiteral("Aborting. Sending %1 x CAN").arg(count));
    for (int i = 0; i < count; ++i) {
        co_await putc(QByteArray(1, ModemBlock::CAN));
        co_await sleep(200);
    }
}
