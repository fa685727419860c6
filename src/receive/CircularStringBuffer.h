#pragma once

#include "receive/CharacterStarts.h"

#include <QByteArray>

// Ring of received bytes behind a terminal window's views, of a fixed capacity. Keeps the newest
// bytes and counts the ones pushed out at the front in Overflow(), so that a byte selection
// can be moved back by that many positions. What it pushes out ends with a whole character of
// the encoding it is told (SetCharacterStarts): a view that decodes the bytes from the front
// never begins with half a character. It then holds up to a character's bytes less than its
// capacity.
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
    // The encoding of the bytes, for where the front may be cut; every byte at first.
    void SetCharacterStarts(const CharacterStarts &starts) { m_starts = starts; }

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
    // The bytes to push out so that no more than the capacity is held with data appended: at
    // least the excess, on to the next character's start.
    qsizetype dropBefore(const QByteArray &data) const;

    QByteArray m_block;
    qsizetype m_capacity = 1;
    // Where the oldest held byte lies in the block.
    qsizetype m_start = 0;
    qsizetype m_dataOffset = 0;
    qsizetype m_dataLength = 0;
    qint64 m_overflow = 0;
    CharacterStarts m_starts;
};
