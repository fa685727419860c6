#pragma once

#include <QByteArray>

// Direct display takes received text block by block. An escape sequence split between two
// blocks would reach the escape filter and the colour styler in two halves and show as text;
// this holds back an unfinished sequence at the end of a block until the rest arrives.
class EscapeHoldBack
{
public:
    // A tail longer than this is no sequence that will finish: it is let through as it is.
    static constexpr qsizetype maxHeld = 64;

    // The block with any held bytes in front, less an unfinished sequence at its end.
    QByteArray take(const QByteArray &block);
    // Gives back what is held (at a clear or a full redraw).
    QByteArray flush();
    const QByteArray &held() const { return m_held; }

private:
    static qsizetype unfinishedTail(const QByteArray &text);

    QByteArray m_held;
};
