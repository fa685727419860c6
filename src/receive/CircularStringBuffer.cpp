#include "CircularStringBuffer.h"

#include "platform/SystemMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The first block a buffer takes; it doubles from there.
constexpr qsizetype FirstBlock = 4096;

QByteArray newBlock(qsizetype size)
{
    return size > 0 ? QByteArray(size, Qt::Uninitialized) : QByteArray();
}

// A capacity no machine's memory could fill is refused at once, before any data come.
bool couldHold(qsizetype capacity)
{
    const qint64 memory = Platform::systemMemoryBytes();
    return memory <= 0 || capacity <= memory;
}

} // namespace

CircularStringBuffer::CircularStringBuffer(qsizetype capacity)
    : m_capacity(std::max<qsizetype>(capacity, 1))
{}

const char *CircularStringBuffer::outOfMemoryExplanation()
{
    return "The buffer size could not be set to the selected value as it exceeds the amount of "
           "memory available. The buffer size will remain unchanged.";
}

qsizetype CircularStringBuffer::WriteOffset() const
{
    return (m_dataOffset + m_dataLength) % m_capacity;
}

qsizetype CircularStringBuffer::blockIndex(qsizetype index) const
{
    const qsizetype at = m_start + index;
    return at >= m_block.size() ? at - m_block.size() : at;
}

void CircularStringBuffer::copyOut(char *to, qsizetype count) const
{
    if (count < 1)
        return;
    const qsizetype first = blockIndex(0);
    const qsizetype run = std::min(count, m_block.size() - first);
    std::memcpy(to, m_block.constData() + first, size_t(run));
    std::memcpy(to + run, m_block.constData(), size_t(count - run));
}

void CircularStringBuffer::copyIn(const char *bytes, qsizetype count)
{
    if (count < 1)
        return;
    const qsizetype first = blockIndex(m_dataLength);
    const qsizetype run = std::min(count, m_block.size() - first);
    std::memcpy(m_block.data() + first, bytes, size_t(run));
    std::memcpy(m_block.data(), bytes + run, size_t(count - run));
}

bool CircularStringBuffer::grow(qsizetype needed)
{
    const qsizetype size = std::min(m_capacity, std::max({needed, 2 * m_block.size(), FirstBlock}));
    try {
        if (m_start + m_dataLength <= m_block.size()) {
            // Not wrapped yet, as while a buffer fills: the allocator can often extend the block
            // where it lies, without a copy.
            if (m_start > 0)
                std::memmove(m_block.data(), m_block.constData() + m_start, size_t(m_dataLength));
            m_start = 0;
            m_block.reserve(size);
            m_block.resize(size);
            return true;
        }
        QByteArray block = newBlock(size);
        copyOut(block.data(), m_dataLength);
        m_block = block;
        m_start = 0;
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

void CircularStringBuffer::appendWithin(const char *bytes, qsizetype count)
{
    if (m_dataLength + count > m_block.size() && !grow(m_dataLength + count)) {
        // The memory ran out before the capacity was reached: the block becomes the capacity.
        if (m_block.isEmpty())
            throw std::bad_alloc();
        m_capacity = m_block.size();
        m_dataOffset %= m_capacity;
        Append(QByteArray::fromRawData(bytes, count));
        return;
    }
    copyIn(bytes, count);
    m_dataLength += count;
}

qsizetype CircularStringBuffer::dropBefore(const QByteArray &data) const
{
    const qsizetype excess = m_dataLength + data.size() - m_capacity;
    if (m_starts.everyByte())
        return excess;
    // The held bytes and data as one run from the oldest held byte, where a character begins.
    return m_starts.atOrAfter(excess, m_dataLength + data.size(), [&](qsizetype i) {
        return i < m_dataLength ? m_block.at(blockIndex(i)) : data.at(i - m_dataLength);
    });
}

void CircularStringBuffer::Append(const QByteArray &data)
{
    if (data.isEmpty())
        return;
    const qsizetype c = data.size();
    const qsizetype b = m_capacity;
    if (m_dataLength + c <= b) {
        appendWithin(data.constData(), c);
        return;
    }
    const qsizetype drop = dropBefore(data);
    if (c > b) {
        // The block alone fills the buffer: what was held goes too, uncounted.
        const qsizetype skip = drop - m_dataLength;
        m_start = 0;
        m_dataOffset = (skip - (c - b)) % b;
        m_dataLength = 0;
        m_overflow += skip;
        appendWithin(data.constData() + skip, c - skip);
        return;
    }
    // A character that began among the held bytes may end in data.
    const qsizetype skip = std::max<qsizetype>(0, drop - m_dataLength);
    m_start = blockIndex(drop - skip);
    m_dataLength -= drop - skip;
    m_dataOffset = (m_dataOffset + drop) % b;
    m_overflow += drop;
    appendWithin(data.constData() + skip, c - skip);
}

void CircularStringBuffer::Initialize()
{
    m_start = 0;
    m_dataOffset = 0;
    m_dataLength = 0;
    m_overflow = 0;
}

QByteArray CircularStringBuffer::Data() const
{
    if (m_dataLength < 1)
        return {};
    QByteArray result(m_dataLength, Qt::Uninitialized);
    copyOut(result.data(), m_dataLength);
    return result;
}

QByteArray CircularStringBuffer::Read(qsizetype n)
{
    // A count past the held data would read stale block bytes: take only what is held.
    n = std::min(n, m_dataLength);
    if (n < 1)
        return {};
    QByteArray result(n, Qt::Uninitialized);
    copyOut(result.data(), n);
    m_start = blockIndex(n);
    const qsizetype b = m_capacity;
    const qsizetype c = m_dataOffset;
    m_dataOffset = n + c > b ? n + c - b : (n + c) % b;
    m_dataLength -= n;
    return result;
}

QByteArray CircularStringBuffer::ReadAll()
{
    if (m_dataLength < 1)
        return {};
    QByteArray result = Data();
    Initialize();
    return result;
}

bool CircularStringBuffer::SetSize(qsizetype capacity)
{
    capacity = std::max<qsizetype>(capacity, 1);
    const bool resized = couldHold(capacity);
    if (resized)
        m_capacity = capacity;
    // The held bytes move to offset 0 in a block of just their size; a shrink keeps the newest.
    const QByteArray held = Data();
    const qsizetype from = m_starts.atOrAfter(held.size() - std::min(held.size(), m_capacity),
                                              held.size(), [&](qsizetype i) { return held.at(i); });
    m_block = held.sliced(from);
    m_start = 0;
    m_dataOffset = 0;
    m_dataLength = m_block.size();
    return resized;
}
