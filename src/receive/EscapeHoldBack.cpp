#include "EscapeHoldBack.h"

#include "EscapeScanner.h"

#include <algorithm>

qsizetype EscapeHoldBack::unfinishedTail(const QByteArray &text)
{
    // Only the last maxHeld bytes can hold back; an unfinished sequence is ESC at the very end,
    // or ESC "[" with no letter after it.
    const qsizetype size = text.size();
    const qsizetype from = std::max<qsizetype>(0, size - maxHeld);
    qsizetype afterLetter = from;
    for (qsizetype i = size - 1; i >= from; --i) {
        if (EscapeScanner<char>::isLetter(text[i])) {
            afterLetter = i + 1;
            break;
        }
    }
    for (qsizetype i = afterLetter; i < size; ++i) {
        if (text[i] == '\x1b' && (i + 1 == size || text[i + 1] == '['))
            return size - i;
    }
    return 0;
}

QByteArray EscapeHoldBack::take(const QByteArray &block)
{
    QByteArray text = m_held + block;
    const qsizetype tail = unfinishedTail(text);
    m_held = text.right(tail);
    text.chop(tail);
    return text;
}

QByteArray EscapeHoldBack::flush()
{
    QByteArray held;
    held.swap(m_held);
    return held;
}
