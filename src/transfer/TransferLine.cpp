#include "transfer/TransferLine.h"

#include "transfer/ModemLink.h"

#include <QElapsedTimer>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

TransferLine::TransferLine()
    : m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{}

TransferLine::~TransferLine()
{
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void TransferLine::setEnded()
{
    m_ended = true;
    wake();
}

void TransferLine::wake()
{
    const std::uint64_t one = 1;
    // A full counter still wakes the thread: a failed write loses nothing.
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void TransferLine::interruptWrites()
{
    m_writesInterrupted = true;
    wake();
}

void TransferLine::hurryWrites()
{
    m_writesHurried = true;
    wake();
}

void TransferLine::takeWake()
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
}

TransferLine::RunEnd TransferLine::run(ModemLink &link, ModemCoroutine<void> root,
                                       const std::atomic<bool> &stop, qint64 limitMs)
{
    QElapsedTimer clock;
    clock.start();
    link.start(std::move(root), 0);
    // The line was read to its end with no wait or write since: a drain now would be a read
    // that finds nothing (a system call a block on a fast line), so it takes nothing instead.
    bool justRead = false;
    while (!link.finished()) {
        if (stop || (limitMs >= 0 && clock.elapsed() >= limitMs))
            return RunEnd::Stopped;
        link.setNow(clock.elapsed());
        if (link.waiting() == ModemLink::Wait::Write) {
            link.written(write(link.output()));
            justRead = false;
        } else if (link.waiting() == ModemLink::Wait::Drain && !justRead && link.wantsInput()) {
            link.feed(read());
            justRead = true;
        }
        if (link.ready()) {
            link.resume();
            continue;
        }
        if (ended())
            return RunEnd::LineEnded;
        qint64 wakeAt = link.wakeAt();
        if (limitMs >= 0)
            wakeAt = wakeAt < 0 ? limitMs : qMin(wakeAt, limitMs);
        const qint64 left =
            wakeAt < 0 ? -1 : std::clamp<qint64>(wakeAt - clock.elapsed(), 0, INT_MAX);
        justRead = wait(int(left), link.wantsInput());
        if (justRead) {
            link.setNow(clock.elapsed());
            link.feed(read());
        }
    }
    return RunEnd::Finished;
}
