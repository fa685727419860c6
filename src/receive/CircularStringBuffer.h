#pragma once

#include <QByteArray>

// Ring of received bytes behind a terminal window's views, of a fixed capacity. Keeps the newest
// bytes and counts the ones pushed out at the front in Overflow(), so that a byte selection
// can be moved back by that many positions.
//
// Offsets are those of a block of the whole capacity, but the memory follows what is held: the
// block grows by doubling as bytes arrive, up to the capacity, and only then wraps. A capacity
// of gigabytes costs nothing until the data come.
//
// All of the program's threads are cooperative coroutines on the main thread, so the buffer
// needs no lock: no operation can be interrupted by another.
class CircularStringBuffer
{
public:
    explicit CircularStringBuffer(qsizetype capacity);

    void Append(const QByteArray &data);
    void Initialize();

    qsizetype Size() const { return m_capacity; }
    // Sets the capacity, keeping the newest bytes at offset 0. A capacity below 1 becomes 1.
    // Returns false, and keeps the capacity and the contents, when the machine's memory could
    // never hold that many bytes; the caller then shows outOfMemoryMessage().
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
    // Where the held byte at index lies in the block.
    qsizetype blockIndex(qsizetype index) const;
    void copyOut(char *to, qsizetype count) const;
    void copyIn(const char *bytes, qsizetype count);
    // Room for at least needed held bytes, in a larger block with the held ones at its start.
    bool grow(qsizetype needed);
    void appendWithin(const char *bytes, qsizetype count);

    QByteArray m_block;
    qsizetype m_capacity = 1;
    // Where the oldest held byte lies in the block.
    qsizetype m_start = 0;
    qsizetype m_dataOffset = 0;
    qsizetype m_dataLength = 0;
    qint64 m_overflow = 0;
};
