#pragma once

#include <QtGlobal>

// The direct display's trim followed over many appended pieces at once, without the text area:
// a large batch is appended piece by piece as the view would take each one, and this tells which
// part of the area's first text and of the pieces is still shown after all of them, so that only
// that part has to be put into the area.
class DirectTrimPlan
{
public:
    // areaLength: the characters the area holds now; limit: the receive buffer size; the
    // area's selection, from selectionStart over selectionLength characters.
    DirectTrimPlan(qsizetype areaLength, qsizetype limit, qsizetype selectionStart,
                   qsizetype selectionLength);

    // One piece appended: length counts its characters as the trim does (before styling), shown
    // the characters it puts into the area.
    void append(qsizetype length, qsizetype shown);

    qsizetype areaLength() const { return m_length; }
    // Characters cut from the front of what the area held at first.
    qsizetype cutFromArea() const { return m_cutFromArea; }
    // Characters of the appended pieces the area still shows: the last ones appended.
    qsizetype shownOfPieces() const { return m_length - (m_firstLength - m_cutFromArea); }
    // The selection's length afterwards: 0 once a trim cut into it.
    qsizetype selectionLength() const { return m_selectionLength; }

private:
    qsizetype m_firstLength;
    qsizetype m_limit;
    qsizetype m_length;
    qsizetype m_cutFromArea = 0;
    qsizetype m_selectionStart;
    qsizetype m_selectionLength;
};
