#pragma once

#include <QByteArray>

// Fixed-capacity ring of received bytes behind a terminal window's views. Keeps the newest
// bytes and counts the ones pushed out at the front in Overflow(), so that a byte selection
// can be moved back by that many positions.
//
// All of the program's threads are cooperative coroutines on the main thread, so the buffer
// needs no lock: no operation can be interrupted by another.
class CircularStringBuffer
{
public:
    explicit CircularStringBuffer(qsizetype capacity);

    void Append(const QByteArray &data);
    void Initialize();

    qsizetype Size() const { return m_block.size(); }
    // Resizes, keeping the newest bytes at offset 0. A capacity below 1 becomes 1. Returns
    // false, and keeps capacity and contents, when the memory cannot be had; the caller then
    // shows outOfMemoryMessage().
    bool SetSize(qsizetype capacity);

    // Takes up to n bytes from the front; never more than the buffer holds.
    QByteArray Read(qsizetype n);
    QByteArray ReadAll();

    QByteArray Data() const;
    qsizetype DataLength() const { return m_dataLength; }
    qsizetype DataOffset() const { return m_dataOffset; }
    qsizetype WriteOffset() const;
    qint64 Overflow() const { return m_overflow; }
    void SetOverflow(qint64 value) { m_overflow = value; }

    static const char *outOfMemoryTitle() { return "Brenvale - Warning"; }
    static const char *outOfMemoryMessage() { return "Out of Memory."; }
    static const char *outOfMemoryExplanation();

private:
    void writeAt(qsizetype offset, const char *bytes, qsizetype count);
    static bool resizeBlock(QByteArray &block, qsizetype capacity);

    QByteArray m_block;
    qsizetype m_dataOffset = 0;
    qsizetype m_dataLength = 0;
    qint64 m_overflow = 0;
};
