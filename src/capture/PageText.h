#pragma once

#include <QString>

class QPainter;

// Text on a printed page, wrapped at a width: at blanks, and inside a word that is longer than
// the width, so that no text runs off the page.
namespace PageText {
qreal height(QPainter &g, const QString &text, qreal width);
// Draws with the first baseline a line's ascent below top.
void draw(QPainter &g, qreal x, qreal top, qreal width, const QString &text);
} // namespace PageText
