#include "transfer/TransferLine.h"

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

void TransferLine::takeWake()
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
}
