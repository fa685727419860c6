#pragma once

#include <QtGlobal>

// Left-to-right search for escape sequences, shared by the escape filter (bytes) and the
// colour styler (UTF-16 text). Remembers the next ASCII letter it found, so that a long run of
// "ESC [" without a letter is scanned once, not once per ESC.
template<typename Char>
class EscapeScanner
{
public:
    EscapeScanner(const Char *data, qsizetype size)
        : m_data(data)
        , m_size(size)
    {}

    static bool isLetter(Char c)
    {
        const auto lower = c | 0x20;
        return lower >= 'a' && lower <= 'z';
    }

    // Position of the first ASCII letter at or after from, or -1.
    qsizetype nextLetter(qsizetype from)
    {
        // The positions between an earlier start and the letter found from it hold no letter.
        if (m_letterFrom >= 0 && from >= m_letterFrom && (m_letterAt < 0 || from <= m_letterAt))
            return m_letterAt;
        qsizetype i = from;
        while (i < m_size && !isLetter(m_data[i]))
            ++i;
        m_letterFrom = from;
        m_letterAt = i < m_size ? i : -1;
        return m_letterAt;
    }

    // For an ESC at pos followed by "[": the position of the letter that ends the sequence,
    // or -1 when no letter follows.
    qsizetype csiEnd(qsizetype pos) { return nextLetter(pos + 2); }

private:
    const Char *m_data;
    qsizetype m_size;
    qsizetype m_letterFrom = -1; // nextLetter() was last asked from here...
    qsizetype m_letterAt = -1;   // ...and found this
};
