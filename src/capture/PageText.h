#pragma once

#include <QString>
#include <QStringList>

class QPainter;

// Text on a printed page, wrapped at a width: at blanks, and inside a word that is longer than
// the width, so that no text runs off the page.
namespace PageText {
qreal height(QPainter &g, const QString &text, qreal width);
// Draws with the first baseline a line's ascent below top.
void draw(QPainter &g, qreal x, qreal top, qreal width, const QString &text);
// The text cut at the ends of its wrapped rows into pieces no taller than room each (a piece
// holds one row at least), so that a text taller than a page can go on over the pages after it.
// Each piece wraps as its rows did in the whole; together they are the text.
QStringList pieces(QPainter &g, const QString &text, qreal width, qreal room);
} // namespace PageText
