#include "CircularStringBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

CircularStringBuffer::CircularStringBuffer(qsizetype capacity)
{
    if (!resizeBlock(m_block, std::max<qsizetype>(capacity, 1)))
        resizeBlock(m_block, 1);
}

const char *CircularStringBuffer::outOfMemoryExplanation()
{
    return "The buffer size could not be set to the selected value as it exceeds the amount of "
           "memory available. The buffer size will remain unchanged.";
}

bool CircularStringBuffer::resizeBlock(QByteArray &block, qsizetype capacity)
{
    try {
        block.resize(capacity);
        block.detach();
    } catch (const std::bad_alloc &) {
        return false;
    }
    return block.size() == capacity;
}

qsizetype CircularStringBuffer::WriteOffset() const
{
    const qsizetype capacity = m_block.size();
    return capacity == 0 ? 0 : (m_dataOffset + m_dataLength) % capacity;
}

void CircularStringBuffer::writeAt(qsizetype offset, const char *bytes, qsizetype count)
{
    std::memcpy(m_block.data() + offset, bytes, size_t(count));
}

void CircularStringBuffer::Append(const QByteArray &data)
{
    if (data.isEmpty())
        return;
    const qsizetype c = data.size();
    const qsizetype b = m_block.size();
    if (c > b) {
        // The block alone fills the buffer: what was held goes too, uncounted.
        writeAt(0, data.constData() + (c - b), b);
        m_dataLength = b;
        m_dataOffset = 0;
        m_overflow += c - b;
        return;
    }
    if (m_dataLength + c > b) {
        const qsizetype drop = m_dataLength + c - b;
        m_dataLength = b - c;
        m_dataOffset = (m_dataOffset + drop) % b;
        m_overflow += drop;
    }
    const qsizetype w = WriteOffset();
    if (w + c > b) {
        writeAt(w, data.constData(), b - w);
        writeAt(0, data.constData() + (b - w), c - (b - w));
    } else {
        writeAt(w, data.constData(), c);
    }
    m_dataLength += c;
}

void CircularStringBuffer::Initialize()
{
    m_dataOffset = 0;
    m_dataLength = 0;
    m_overflow = 0;
}

QByteArray CircularStringBuffer::Data() const
{
    if (m_dataLength < 1)
        return {};
    const qsizetype b = m_block.size();
    if (m_dataOffset + m_dataLength <= b)
        return QByteArray(m_block.constData() + m_dataOffset, m_dataLength);
    QByteArray result;
    result.reserve(m_dataLength);
    result.append(m_block.constData() + m_dataOffset, b - m_dataOffset);
    result.append(m_block.constData(), m_dataLength + m_dataOffset - b);
    return result;
}

QByteArray CircularStringBuffer::Read(qsizetype n)
{
    // A count past the held data would read stale block bytes: take only what is held.
    n = std::min(n, m_dataLength);
    if (n < 1)
        return {};
    const qsizetype b = m_block.size();
    const qsizetype c = m_dataOffset;
    QByteArray result;
    if (n + c > b) {
        result.reserve(n);
        result.append(m_block.constData() + c, b - c);
        result.append(m_block.constData(), n + c - b);
        m_dataOffset = n + c - b;
    } else {
        result = QByteArray(m_block.constData() + c, n);
        m_dataOffset = (n + c) % b;
    }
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
    const QByteArray held = Data();
    QByteArray block;
    const bool resized = resizeBlock(block, capacity);
    if (resized)
        m_block = block;
    m_dataOffset = 0;
    const qsizetype keep = std::min<qsizetype>(held.size(), m_block.size());
    m_dataLength = keep;
    if (keep > 0)
        writeAt(0, held.constData() + (held.size() - keep), keep);
    return resized;
}
