#include "transfer/ReceivedFileWriter.h"

#include <QFileDevice>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Space is taken this far ahead at a time: a call for each megabyte. A transfer that fails has
// its file removed, and one that ends gives back what it did not use.
constexpr qint64 ReserveStep = 1 << 20;
// Blocks inside the space taken wait until there are this many bytes: one write for sixty-four
// blocks of 1 KiB.
constexpr qsizetype WaitingLimit = 64 * 1024;

} // namespace

ReceivedFileWriter::ReceivedFileWriter(QFileDevice &file)
    : m_file(file)
{
    m_waiting.reserve(WaitingLimit);
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

ReceivedFileWriter::~ReceivedFileWriter()
{
    // A file whose owner did not finish it still holds every block taken.
    finish();
}

qint64 ReceivedFileWriter::readData(char *, qint64)
{
    return -1;
}

qint64 ReceivedFileWriter::writeData(const char *data, qint64 size)
{
    const qint64 end = m_written + size;
    if (end <= m_reserved || reserve(end)) {
        m_waiting.append(data, size);
        m_written = end;
        if (m_waiting.size() >= WaitingLimit && !writeWaiting())
            return -1;
        return size;
    }
    // Without room taken ahead the block goes now: the one that does not fit fails.
    if (!writeWaiting() || !writeAll(data, size))
        return -1;
    m_written = end;
    return size;
}

bool ReceivedFileWriter::reserve(qint64 end)
{
    if (!m_reserving)
        return false;
    const qint64 to = qMax(end, m_reserved + ReserveStep);
    if (::fallocate(m_file.handle(), 0, m_reserved, to - m_reserved) == 0) {
        m_reserved = to;
        return true;
    }
    // A disk that cannot give a step's room now is near its end: the rest goes block by block.
    m_reserving = false;
    return false;
}

bool ReceivedFileWriter::writeAll(const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(m_file.handle(), data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            setErrorString(qt_error_string(n < 0 ? errno : ENOSPC));
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool ReceivedFileWriter::writeWaiting()
{
    const bool written = writeAll(m_waiting.constData(), m_waiting.size());
    m_waiting.resize(0);
    return written;
}

bool ReceivedFileWriter::finish()
{
    if (!writeWaiting())
        return false;
    // The file ends where its data does.
    if (m_reserved > m_written && ::ftruncate(m_file.handle(), m_written) != 0) {
        setErrorString(qt_error_string(errno));
        return false;
    }
    m_reserved = m_written;
    return true;
}
